#include "platform/desktop/ScreenScale.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

void ScreenScale::apply()
{
    // Rounding the window scale (125 % down to 100 %) while fonts keep the full scale would make
    // texts outgrow the controls that hold them.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

int ScreenScale::pictureFactor(qreal devicePixelRatio)
{
    // The small allowance keeps a ratio of 2 that arrives as 1.9999... at 2.
    return qMax(1, int(std::floor(devicePixelRatio + 1e-6)));
}

qreal ScreenScale::pictureScale(qreal devicePixelRatio)
{
    return pictureFactor(devicePixelRatio) / devicePixelRatio;
}

QSizeF ScreenScale::drawnSize(QSize pictureSize, qreal devicePixelRatio)
{
    return QSizeF(pictureSize) * pictureScale(devicePixelRatio);
}

void ScreenScale::drawPicture(QPainter &painter, QPointF topLeft, const QImage &picture)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int factor = pictureFactor(ratio);
    const QPointF device = painter.deviceTransform().map(topLeft);
    const QPointF aligned(std::round(device.x()), std::round(device.y()));

    // From here on one unit is one device pixel, starting on a whole one.
    painter.save();
    QTransform devicePixels;
    devicePixels.translate(topLeft.x() + (aligned.x() - device.x()) / ratio,
        topLeft.y() + (aligned.y() - device.y()) / ratio);
    devicePixels.scale(1 / ratio, 1 / ratio);
    painter.setWorldTransform(devicePixels, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(), picture.size() * factor), picture);
    painter.restore();
}
