#pragma once

#include <QWidget>

class StrayByteSpacing;
class TextBox;

// Shows each stray byte of a text read as UTF-8 (see TextFile::isStrayByte) as a boxed hex
// number over the place the text box gives it, so the byte is seen, not an empty gap. It is a
// pane laid over the text box's viewport that lets every event through to the text beneath.
class StrayByteMarks : public QWidget
{
    Q_OBJECT

public:
    explicit StrayByteMarks(TextBox *box);

    // The boxes the stray bytes shown now take in the viewport, and the byte each stands for.
    struct Mark
    {
        QRect box;
        uchar byte;
        // Its position in the text box's document.
        int position;
    };
    QList<Mark> visibleMarks() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The letter spacing that widens a stray byte's place to the box it shows in.
    qreal spacing() const;

    TextBox *m_box;
    StrayByteSpacing *m_spacing = nullptr;
};
