#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// Builds the program's pictures from their text pixel maps: the toolbar buttons' released and
// pressed bitmaps, the program icon and the icon's PNG for the desktop entry.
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

// An icon file with the 16-colour picture and its monochrome variant; Transparent pixels are
// masked out.
QByteArray IconFile(const PixelMap &picture);

// The picture as an image with an alpha channel.
QImage Image(const PixelMap &picture);

// The sizes of the program icon that desktops look for, in pixels.
const QList<int> &DesktopIconSizes();

// The 32-pixel icon at `size` pixels, scaled by whole factors only: multiples of 32 repeat
// every pixel, 16 averages each square of four, and the sizes between (22, 24, 48) are the next
// smaller of those centred with a transparent border, as icon themes pad such sizes.
QImage IconAtSize(const PixelMap &icon, int size);

// Everything the generator writes, by path relative to the program's source folder (src/), from
// the pixel maps in `mapFolder`. Sets `error` when a map cannot be read.
QMap<QString, QByteArray> Generate(const QString &mapFolder, QString *error);

} // namespace Pictures
