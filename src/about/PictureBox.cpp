#include "about/PictureBox.h"

#include "platform/desktop/ScreenScale.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <cmath>

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void PictureBox::setDragIcon(const QImage &icon)
{
    m_dragIcon = icon;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Styles may draw the frame only after keyboard use; the box opens with the focus here,
        // and Space then acts on the picture, so the frame always shows.
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.rect = rect().adjusted(1, 1, -1, -1);
        focus.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    // Centred, in whole device pixels, over the focus frame: the picture is never covered.
    const QSizeF drawn = ScreenScale::drawnSize(m_picture.size(), devicePixelRatioF());
    const QPointF topLeft((width() - drawn.width()) / 2, (height() - drawn.height()) / 2);
    ScreenScale::drawPicture(
        painter, QPointF(std::floor(topLeft.x()), std::floor(topLeft.y())), m_picture);
}

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    // Space acts as a click, as on a button; Enter belongs to the window's default button.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            emit Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PictureBox::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void PictureBox::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressedAt = event->position().toPoint();
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint moved = event->position().toPoint() - m_pressedAt;
    if (moved.manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        drag();
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit Click();
}

void PictureBox::drag()
{
    auto *drag = new QDrag(this);
    // No data: the drag is only for show.
    drag->setMimeData(new QMimeData);
    const QPixmap icon = QPixmap::fromImage(m_dragIcon);
    drag->setPixmap(icon);
    drag->setHotSpot(QPoint(icon.width() / 2, icon.height() / 2));
    drag->exec(Qt::MoveAction);
}
