#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

// A picture box that keeps its picture drawn, can be dragged with the mouse (showing its drag
// icon under the pointer) and answers a click. Nothing takes the drop. A press that moves no
// farther than the platform's drag distance before the release is a click; one that does starts
// the drag instead. With the focus it shows a focus frame, and Space is a click.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    const QImage &Picture() const { return m_picture; }
    void setPicture(const QImage &picture);

    const QImage &DragIcon() const { return m_dragIcon; }
    void setDragIcon(const QImage &icon);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void drag();

    QImage m_picture;
    QImage m_dragIcon;
    bool m_pressed = false;
    QPoint m_pressedAt;
};
