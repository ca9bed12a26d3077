#include "about/PictureBox.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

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
    // Centred, whole pixels only.
    const QRect target(QPoint(), m_picture.size());
    painter.drawImage(target.translated(rect().center() - target.center()), m_picture);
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
