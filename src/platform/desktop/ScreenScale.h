#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>

class QImage;
class QPainter;

// How the program follows the desktop's screen scale. Windows, controls and fonts take the
// screen's scale as it is, fractions such as 125 % included, so texts keep fitting their
// controls; small pictures take a whole number of device pixels per picture pixel of their own,
// so they stay sharp.
namespace ScreenScale {

// Call before the application object is created.
void apply();

// `rect` (logical pixels) moved inward, by a pixel or two where needed, so that its edges fall on
// whole device pixels at `devicePixelRatio`. Windows draws a one-pixel line that falls between
// two device pixels not at all, so a frame placed in logical pixels loses a line at 125 %. Where
// no such edge lies near (an unusual ratio), the edge stays.
QRect onWholeDevicePixels(const QRect &rect, qreal devicePixelRatio);

// Device pixels per picture pixel, each way, at `devicePixelRatio`: the largest whole number
// not above it, so a picture stays within the room its design gives it.
int pictureFactor(qreal devicePixelRatio);

// Logical pixels per picture pixel at `devicePixelRatio`: 1 where the ratio is whole, less at a
// fractional one, where the picture keeps whole device pixels and so comes out smaller than the
// design's room for it.
qreal pictureScale(qreal devicePixelRatio);

// The size in logical pixels of a picture of `pictureSize` drawn by drawPicture().
QSizeF drawnSize(QSize pictureSize, qreal devicePixelRatio);

// Draws `picture` with its top left corner at `topLeft` (moved to the nearest device pixel),
// each picture pixel a square of pictureFactor() device pixels of the painter's device.
void drawPicture(QPainter &painter, QPointF topLeft, const QImage &picture);

} // namespace ScreenScale
