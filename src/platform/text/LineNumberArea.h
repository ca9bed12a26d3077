#pragma once

#include <QWidget>

class TextBox;

// A margin left of a text box's text with the number of each line, as the file counts lines:
// the pieces of a long line after its first show no number.
class LineNumberArea : public QWidget
{
    Q_OBJECT

public:
    explicit LineNumberArea(TextBox *box);

    // Shows or hides the margin, making room for it in the text box.
    void setShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int widthForNumbers() const;
    void updateWidth();
    void follow(const QRect &rect, int scrolled);

    TextBox *m_box;
    bool m_shown = false;
};
