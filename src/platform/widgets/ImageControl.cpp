#include "platform/widgets/ImageControl.h"

#include "platform/desktop/ScreenScale.h"
#include "platform/widgets/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

// Qt's button flags have the values the program's handlers expect: 1 left, 2 right, 4 middle.
constexpr int ButtonsMask = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;

int buttonState(Qt::MouseButtons buttons)
{
    return int(buttons) & ButtonsMask;
}

qreal twips(qreal pixels)
{
    return pixels * Twips::PerPixel;
}

} // namespace

ImageControl::ImageControl(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageControl::setPicture(const QImage &picture)
{
    m_picture = picture;
    setFixedSize(sizeHint());
    update();
}

int ImageControl::Width() const
{
    return Twips::fromPixels(width());
}

int ImageControl::Height() const
{
    return Twips::fromPixels(height());
}

void ImageControl::Refresh()
{
    repaint();
}

QSize ImageControl::sizeHint() const
{
    // The room the picture takes on the screen, smaller than its size at a fractional scale.
    const QSizeF drawn = ScreenScale::drawnSize(m_picture.size(), devicePixelRatioF());
    return {qCeil(drawn.width()), qCeil(drawn.height())};
}

bool ImageControl::isOver(QPointF at) const
{
    return at.x() >= 0 && at.x() < width() && at.y() >= 0 && at.y() < height();
}

void ImageControl::paintEvent(QPaintEvent *)
{
    // On a scaled screen each picture pixel becomes a block of whole device pixels, so the edges
    // stay sharp; at a fractional scale the picture leaves some of the control's room free.
    QPainter painter(this);
    const QSizeF drawn = ScreenScale::drawnSize(m_picture.size(), devicePixelRatioF());
    if (drawn.width() < width() || drawn.height() < height())
        painter.fillRect(rect(), palette().window());
    ScreenScale::drawPicture(painter, QPointF(), m_picture);
}

void ImageControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    const QPointF at = event->position();
    emit MouseDown(buttonState(event->button()), twips(at.x()), twips(at.y()));
}

void ImageControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    emit MouseMove(buttonState(event->buttons()), twips(at.x()), twips(at.y()));
}

void ImageControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    const bool click = event->button() == Qt::LeftButton && m_leftPressed && isOver(at);
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    emit MouseUp(buttonState(event->button()), twips(at.x()), twips(at.y()));
    if (click)
        emit Click();
}
