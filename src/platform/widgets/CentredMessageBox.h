#pragma once

#include <QMessageBox>

// A message box that stands centred over the window it concerns, outer edge to outer edge: the
// active window, or the program's main window while none is active (right after a file dialog
// or another message box closed). Qt's own placement centres over the screen without an active
// window, and guesses the window frame, 20 pixels off under openbox.
class CentredMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    CentredMessageBox();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void centreOverOwner();
};
