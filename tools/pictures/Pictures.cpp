#include "Pictures.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace Pictures {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int IconEntrySize = 16;
constexpr int IconSize = 32;

qint8 colourOf(QChar c)
{
    switch (c.unicode()) {
    case '.':
        return Transparent;
    case '#':
        return Black;
    case '+':
        return DarkGrey;
    case ':':
        return Silver;
    case 'o':
        return White;
    case 'c':
        return Cyan;
    default:
        return -2;
    }
}

// Bytes of one row of `bitsPerPixel` pixels, padded to whole 32-bit words as bitmaps need.
int rowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// Bitmap and icon files are little-endian.
class FileWriter : public QDataStream
{
public:
    explicit FileWriter(QByteArray *bytes)
        : QDataStream(bytes, QIODevice::WriteOnly)
    {
        setByteOrder(LittleEndian);
    }
};

void writeInfoHeader(QDataStream &out, int width, int height, int bitsPerPixel, int imageBytes)
{
    out << quint32(InfoHeaderSize) << qint32(width) << qint32(height) << quint16(1)
        << quint16(bitsPerPixel) << quint32(0) /* BI_RGB: uncompressed */ << quint32(imageBytes)
        << qint32(0) << qint32(0) << quint32(0) << quint32(0);
}

void writePalette(QDataStream &out, const QList<QRgb> &colours)
{
    for (QRgb rgb : colours)
        out << quint8(qBlue(rgb)) << quint8(qGreen(rgb)) << quint8(qRed(rgb)) << quint8(0);
}

// Rows bottom-up, as bitmaps store them; `bit(x, y)` gives each pixel's value.
template<typename PixelValue>
QByteArray packRows(int width, int height, int bitsPerPixel, PixelValue value)
{
    const int stride = rowBytes(width, bitsPerPixel);
    QByteArray rows(stride * height, '\0');
    for (int y = 0; y < height; ++y) {
        char *row = rows.data() + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const int bit = x * bitsPerPixel;
            const int shift = 8 - bitsPerPixel - bit % 8;
            row[bit / 8] = char(uchar(row[bit / 8]) | (value(x, y) << shift));
        }
    }
    return rows;
}

QByteArray colourRows(const PixelMap &picture, int bitsPerPixel)
{
    return packRows(picture.width, picture.height, bitsPerPixel,
        [&](int x, int y) { return qMax<int>(picture.at(x, y), Black); });
}

QByteArray maskRows(const PixelMap &picture)
{
    return packRows(picture.width, picture.height, 1,
        [&](int x, int y) { return picture.at(x, y) == Transparent ? 1 : 0; });
}

// One image of an icon file: header (twice the height: colour rows, then the mask), palette,
// colour rows, mask rows.
QByteArray iconImage(const PixelMap &picture, int bitsPerPixel, const QList<QRgb> &palette)
{
    const QByteArray colours = colourRows(picture, bitsPerPixel);
    const QByteArray mask = maskRows(picture);
    QByteArray bytes;
    FileWriter out(&bytes);
    writeInfoHeader(
        out, picture.width, picture.height * 2, bitsPerPixel, int(colours.size() + mask.size()));
    writePalette(out, palette);
    out.writeRawData(colours.constData(), int(colours.size()));
    out.writeRawData(mask.constData(), int(mask.size()));
    return bytes;
}

void drawGlyph(PixelMap &picture, const PixelMap &glyph, int left, int top)
{
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.at(x, y) != Transparent)
                picture.set(left + x, top + y, glyph.at(x, y));
        }
    }
}

// The black border whose four corner pixels stay silver, `left` pixels in from the left.
void drawBorder(PixelMap &picture, int left)
{
    const int right = picture.width - 1;
    const int bottom = picture.height - 1;
    for (int x = left + 1; x < right; ++x) {
        picture.set(x, 0, Black);
        picture.set(x, bottom, Black);
    }
    for (int y = 1; y < bottom; ++y) {
        picture.set(left, y, Black);
        picture.set(right, y, Black);
    }
}

PixelMap readMapFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return {};
    }
    QString mapError;
    PixelMap map = ReadPixelMap(QString::fromUtf8(file.readAll()), &mapError);
    if (!mapError.isEmpty())
        *error = QStringLiteral("%1: %2").arg(path, mapError);
    return map;
}

QByteArray pngFile(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pngFile(const PixelMap &picture)
{
    return pngFile(Image(picture));
}

struct Button
{
    const char *name;
    const char *map;
    int extraLeftWhenPressed;
};

// The New button's pressed picture has one silver column more at its left than its released one.
constexpr Button Buttons[] = {
    {"FileNew", "new.txt", 1},
    {"FileOpen", "open.txt", 0},
    {"Cut", "cut.txt", 0},
    {"Copy", "copy.txt", 0},
    {"Paste", "paste.txt", 0},
};

} // namespace

PixelMap::PixelMap(int w, int h, qint8 fill)
    : width(w)
    , height(h)
    , pixels(w * h, fill)
{ }

const QList<QRgb> &StandardPalette()
{
    static const QList<QRgb> palette {
        qRgb(0, 0, 0),
        qRgb(128, 0, 0),
        qRgb(0, 128, 0),
        qRgb(128, 128, 0),
        qRgb(0, 0, 128),
        qRgb(128, 0, 128),
        qRgb(0, 128, 128),
        qRgb(192, 192, 192),
        qRgb(128, 128, 128),
        qRgb(255, 0, 0),
        qRgb(0, 255, 0),
        qRgb(255, 255, 0),
        qRgb(0, 0, 255),
        qRgb(255, 0, 255),
        qRgb(0, 255, 255),
        qRgb(255, 255, 255),
    };
    return palette;
}

PixelMap ReadPixelMap(const QString &text, QString *error)
{
    QStringList rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int number = 1; number <= lines.size(); ++number) {
        const QString line = lines.at(number - 1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        if (!rows.isEmpty() && line.size() != rows.first().size()) {
            *error = QStringLiteral("line %1: %2 pixels, the rows above have %3")
                         .arg(number)
                         .arg(line.size())
                         .arg(rows.first().size());
            return {};
        }
        for (QChar c : line) {
            if (colourOf(c) == -2) {
                *error = QStringLiteral("line %1: '%2' is no colour").arg(number).arg(c);
                return {};
            }
        }
        rows << line;
    }
    if (rows.isEmpty()) {
        *error = QStringLiteral("no pixel rows");
        return {};
    }
    PixelMap map(int(rows.first().size()), int(rows.size()), Transparent);
    for (int y = 0; y < map.height; ++y) {
        for (int x = 0; x < map.width; ++x)
            map.set(x, y, colourOf(rows.at(y).at(x)));
    }
    return map;
}

PixelMap UpPicture(const PixelMap &glyph)
{
    PixelMap picture(glyph.width + 5, glyph.height + 5, Silver);
    const int right = picture.width - 1;
    const int bottom = picture.height - 1;
    drawBorder(picture, 0);
    for (int x = 1; x <= right - 2; ++x)
        picture.set(x, 1, White);
    for (int y = 1; y <= bottom - 2; ++y)
        picture.set(1, y, White);
    // Outer shadow line next to the border, inner one a pixel in, meeting the highlight
    // diagonally at the top-right and bottom-left corners.
    for (int y = 1; y <= bottom - 1; ++y)
        picture.set(right - 1, y, DarkGrey);
    for (int x = 1; x <= right - 1; ++x)
        picture.set(x, bottom - 1, DarkGrey);
    for (int y = 2; y <= bottom - 2; ++y)
        picture.set(right - 2, y, DarkGrey);
    for (int x = 2; x <= right - 2; ++x)
        picture.set(x, bottom - 2, DarkGrey);
    drawGlyph(picture, glyph, 2, 2);
    return picture;
}

PixelMap DnPicture(const PixelMap &glyph, int extraLeft)
{
    PixelMap picture(glyph.width + 5 + extraLeft, glyph.height + 5, Silver);
    const int right = picture.width - 1;
    const int bottom = picture.height - 1;
    drawBorder(picture, extraLeft);
    for (int x = extraLeft + 1; x <= right - 1; ++x)
        picture.set(x, 1, DarkGrey);
    for (int y = 1; y <= bottom - 1; ++y)
        picture.set(extraLeft + 1, y, DarkGrey);
    drawGlyph(picture, glyph, extraLeft + 3, 3);
    return picture;
}

QByteArray BitmapFile(const PixelMap &picture)
{
    const QByteArray rows = colourRows(picture, 4);
    const int pixelOffset = FileHeaderSize + InfoHeaderSize + 16 * 4;
    QByteArray bytes;
    FileWriter out(&bytes);
    out.writeRawData("BM", 2);
    out << quint32(pixelOffset + rows.size()) << quint16(0) << quint16(0) << quint32(pixelOffset);
    writeInfoHeader(out, picture.width, picture.height, 4, int(rows.size()));
    writePalette(out, StandardPalette());
    out.writeRawData(rows.constData(), int(rows.size()));
    return bytes;
}

PixelMap Monochrome(const PixelMap &picture)
{
    PixelMap mono = picture;
    for (qint8 &pixel : mono.pixels) {
        if (pixel != Transparent)
            pixel = (pixel == White || pixel == Silver) ? 1 : 0;
    }
    return mono;
}

QByteArray IconFile(const PixelMap &picture)
{
    const QByteArray colour = iconImage(picture, 4, StandardPalette());
    const QByteArray mono = iconImage(Monochrome(picture), 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)});
    QByteArray bytes;
    FileWriter out(&bytes);
    out << quint16(0) << quint16(1) /* icon */ << quint16(2);
    const int firstOffset = 6 + 2 * IconEntrySize;
    out << quint8(picture.width) << quint8(picture.height) << quint8(16) << quint8(0) << quint16(1)
        << quint16(4) << quint32(colour.size()) << quint32(firstOffset);
    out << quint8(picture.width) << quint8(picture.height) << quint8(2) << quint8(0) << quint16(1)
        << quint16(1) << quint32(mono.size()) << quint32(firstOffset + colour.size());
    out.writeRawData(colour.constData(), int(colour.size()));
    out.writeRawData(mono.constData(), int(mono.size()));
    return bytes;
}

QImage Image(const PixelMap &picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const qint8 pixel = picture.at(x, y);
            image.setPixel(
                x, y, pixel == Transparent ? qRgba(0, 0, 0, 0) : StandardPalette().at(pixel));
        }
    }
    return image;
}

const QList<int> &DesktopIconSizes()
{
    static const QList<int> sizes {16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

namespace {

// Each square of four pixels becomes one, its colour weighted by how opaque each pixel is.
QImage halved(const QImage &image)
{
    QImage half(image.width() / 2, image.height() / 2, QImage::Format_ARGB32);
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            int alpha = 0, red = 0, green = 0, blue = 0;
            for (const QPoint at : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QRgb pixel = image.pixel(2 * x + at.x(), 2 * y + at.y());
                alpha += qAlpha(pixel);
                red += qRed(pixel) * qAlpha(pixel);
                green += qGreen(pixel) * qAlpha(pixel);
                blue += qBlue(pixel) * qAlpha(pixel);
            }
            half.setPixel(x, y,
                alpha == 0 ? qRgba(0, 0, 0, 0)
                           : qRgba((red + alpha / 2) / alpha, (green + alpha / 2) / alpha,
                               (blue + alpha / 2) / alpha, (alpha + 2) / 4));
        }
    }
    return half;
}

} // namespace

QImage IconAtSize(const PixelMap &icon, int size)
{
    // The largest whole-factor picture that fits, centred.
    const QImage image = Image(icon);
    const int factor = size / icon.width;
    const QImage picture = factor > 0 ? image.scaled(icon.width * factor, icon.height * factor,
                               Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                      : halved(image);
    if (picture.width() == size)
        return picture;
    QImage framed(size, size, QImage::Format_ARGB32);
    framed.fill(Qt::transparent);
    const int border = (size - picture.width()) / 2;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            framed.setPixel(border + x, border + y, picture.pixel(x, y));
    }
    return framed;
}

QMap<QString, QByteArray> Generate(const QString &mapFolder, QString *error)
{
    const QDir folder(mapFolder);
    QMap<QString, QByteArray> files;
    for (const Button &button : Buttons) {
        const PixelMap glyph = readMapFile(folder.filePath(QLatin1String(button.map)), error);
        if (!error->isEmpty())
            return {};
        const QString name = QStringLiteral("toolbar/pictures/") + QLatin1String(button.name);
        files.insert(name + QStringLiteral("Up.bmp"), BitmapFile(UpPicture(glyph)));
        files.insert(name + QStringLiteral("Dn.bmp"),
            BitmapFile(DnPicture(glyph, button.extraLeftWhenPressed)));
    }
    const PixelMap icon = readMapFile(folder.filePath(QStringLiteral("icon.txt")), error);
    if (!error->isEmpty())
        return {};
    if (icon.width != IconSize || icon.height != IconSize) {
        *error = QStringLiteral("icon.txt: the icon must be %1 x %1 pixels").arg(IconSize);
        return {};
    }
    files.insert(QStringLiteral("resources/pelwick.ico"), IconFile(icon));
    files.insert(QStringLiteral("resources/pelwick.png"), pngFile(icon));
    for (int size : DesktopIconSizes()) {
        if (size != IconSize)
            files.insert(QStringLiteral("resources/icons/pelwick-%1.png").arg(size),
                pngFile(IconAtSize(icon, size)));
    }
    return files;
}

} // namespace Pictures
