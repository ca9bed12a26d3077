#pragma once

#include <QImage>
#include <QWidget>

// An image control: shows its picture at the picture's natural size, one logical pixel per
// picture pixel, and raises the mouse events of the program's picture buttons. Positions are in
// twips relative to the image; the button state is 1 for the left button, 2 right, 4 middle,
// added up while several are held. It never takes the focus, so clicking it leaves the focus
// where it was.
class ImageControl : public QWidget
{
    Q_OBJECT

public:
    explicit ImageControl(QWidget *parent = nullptr);

    const QImage &Picture() const { return m_picture; }
    // Shows `picture` and takes its size.
    void setPicture(const QImage &picture);

    // Width and height in twips.
    int Width() const;
    int Height() const;

    // Repaints at once.
    void Refresh();

    QSize sizeHint() const override;

signals:
    // `button` is the button pressed or released; for a move, every button held.
    void MouseDown(int button, qreal x, qreal y);
    void MouseMove(int button, qreal x, qreal y);
    void MouseUp(int button, qreal x, qreal y);
    // After the left button was pressed and released over the image.
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isOver(QPointF at) const;

    QImage m_picture;
    bool m_leftPressed = false;
};
