#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// Builds the program's pictures from their text pixel maps: the toolbar buttons' released and
// pressed bitmaps, the program icon in every size desktops and Windows ask for.
namespace Pictures {

// Indices into the standard 16-colour palette.
enum Colour : qint8 {
    Transparent = -1,
    Black = 0,
    Silver = 7,
    DarkGrey = 8,
    Cyan = 14,
    White = 15,
};

// The standard 16-colour palette, index 0 to 15.
const QList<QRgb> &StandardPalette();

// A picture as palette indices, row by row from the top; Transparent where nothing is drawn.
struct PixelMap
{
    int width = 0;
    int height = 0;
    QList<qint8> pixels;

    PixelMap() = default;
    PixelMap(int w, int h, qint8 fill);
    qint8 at(int x, int y) const { return pixels.at(y * width + x); }
    void set(int x, int y, qint8 colour) { pixels[y * width + x] = colour; }
};

// Reads a pixel map: one line of characters per row, "//" starting a comment line.
// "." nothing drawn, "#" black, "+" dark grey, ":" silver, "o" white, "c" cyan.
// Returns an empty map and sets `error` when the text is not a rectangle of those characters.
PixelMap ReadPixelMap(const QString &text, QString *error);

// A raised button picture: black border with silver corners, white highlight top and left,
// two-pixel dark-grey shadow right and bottom, silver face, and the glyph on the face.
// The glyph fills the face: the picture is 5 pixels wider and higher than the glyph.
PixelMap UpPicture(const PixelMap &glyph);

// The pressed picture of the same button: black border with silver corners, a dark-grey line
// top and left, silver face, the glyph one pixel further right and down. `extraLeft` silver
// columns stand before it.
PixelMap DnPicture(const PixelMap &glyph, int extraLeft = 0);

// An uncompressed 4-bit-per-pixel bitmap file in the standard palette.
QByteArray BitmapFile(const PixelMap &picture);

// The monochrome variant of an icon, in the palette black (0) and white (1): white and silver
// become white, every other colour black, Transparent stays.
PixelMap Monochrome(const PixelMap &picture);

// An icon file with the 16-colour picture and its monochrome variant, Transparent pixels masked
// out, followed by `images` in 32-bit colour with alpha (those of 256 pixels as PNG, as Windows
// takes them).
QByteArray IconFile(const PixelMap &picture, const QList<QImage> &images = {});

// The picture as an image with an alpha channel.
QImage Image(const PixelMap &picture);

// The sizes of the program icon that desktops look for, in pixels.
const QList<int> &DesktopIconSizes();

// The sizes of the 32-bit images in the Windows icon file, beside its 32-pixel 16-colour one.
const QList<int> &WindowsIconSizes();

// What the program icon is made from: the 32-pixel picture of the design, a 16-pixel picture drawn
// for small sizes, and the drawing (an SVG file) for sizes from 48 pixels up.
struct IconSources
{
    PixelMap icon;
    PixelMap small;
    QString drawing;
};

// The drawing rendered at `size` pixels, antialiased; a null image when it cannot be read.
QImage RenderDrawing(const QString &path, int size);

// The program icon at `size` pixels: at 16 the small picture, at 22 and 24 that centred in a
// transparent border, as icon themes pad such sizes; at 32 the design's own picture; from 48 up
// the drawing.
QImage IconAtSize(const IconSources &sources, int size);

// Everything the generator writes, by path relative to the program's source folder (src/), from
// the pixel maps in `mapFolder`. Sets `error` when a map cannot be read.
QMap<QString, QByteArray> Generate(const QString &mapFolder, QString *error);

} // namespace Pictures
