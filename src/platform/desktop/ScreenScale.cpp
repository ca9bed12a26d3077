#include "platform/desktop/ScreenScale.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace {

// The nearest logical coordinate from `from` in the direction of `step` (1 or -1) that is a whole
// number of device pixels: at 125 % every fourth, at 150 % every second.
int wholeEdge(int from, int step, qreal ratio)
{
    constexpr int Reach = 4;
    for (int at = from; std::abs(at - from) < Reach; at += step) {
        const qreal device = at * ratio;
        if (std::abs(device - std::round(device)) < 1e-6)
            return at;
    }
    return from;
}

} // namespace

QRect ScreenScale::onWholeDevicePixels(const QRect &rect, qreal devicePixelRatio)
{
    const int left = wholeEdge(rect.left(), 1, devicePixelRatio);
    const int top = wholeEdge(rect.top(), 1, devicePixelRatio);
    const int right = wholeEdge(rect.left() + rect.width(), -1, devicePixelRatio);
    const int bottom = wholeEdge(rect.top() + rect.height(), -1, devicePixelRatio);
    return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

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
