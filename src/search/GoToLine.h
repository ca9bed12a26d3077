#pragma once

#include <QDialog>

class QSpinBox;
class TextBox;

// The Go To dialog: a line of the text as its file has it (the pieces of a long line are one
// line) and, if wanted, a column of that line. It is modal to its document's window and goes to
// the place when the user presses OK.
class frmGoTo : public QDialog
{
    Q_OBJECT

public:
    explicit frmGoTo(TextBox *text, QWidget *parent = nullptr);

    QSpinBox *spnLine = nullptr;
    QSpinBox *spnColumn = nullptr;

    void accept() override;

private:
    TextBox *m_text;
};

namespace GoToLine {

// Search > Go To: asks for the place in `text` (nullptr when its window has unloaded) and goes
// there. The dialog opens and the function returns; the dialog deletes itself when answered.
void Ask(TextBox *text);

} // namespace GoToLine
