/*
 * Turns text pixel maps and one SVG drawing into the bytes of BMP, ICO and PNG files, all in
 * memory. Generate() leads the way: button glyphs go from ReadPixelMap() through UpPicture() and
 * DnPicture() to BitmapFile(), and the icon sources go through IconAtSize() to IconFile() and
 * pngFile(). Drawn pictures stay palette indices until they are encoded, and packRows() packs the
 * palette rows and the icon masks alike. Errors travel in a QString that must be empty at the
 * start, because callers take any text in it as failure.
 */
#include "Pictures.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

namespace Pictures {

namespace {

// Byte sizes of the fixed records. BitmapFile() and IconFile() compute file offsets from them, so
// they must equal the sum of the fields streamed: the file header, for example, is 2 + 4 + 2 + 2 +
// 4 = 14.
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
        // Marks an unknown character. It cannot be -1, which is already Transparent.
        return -2;
    }
}

// Bytes of one row of `bitsPerPixel` pixels, padded to whole 32-bit words as bitmaps need.
int rowBytes(int width, int bitsPerPixel)
{
    // Adding 31 before the whole-number division rounds up: 21 pixels of 4 bits are 84 bits, (84 +
    // 31) / 32 = 3 words, so 12 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// Bitmap and icon files are little-endian.
class FileWriter : public QDataStream
{
public:
    explicit FileWriter(QByteArray *bytes)
        : QDataStream(bytes, QIODevice::WriteOnly)
    {
        // QDataStream writes big-endian unless told otherwise.
        setByteOrder(LittleEndian);
    }
};

// The casts set the file layout, since QDataStream writes as many bytes as each type holds;
// together they make InfoHeaderSize. A positive height announces bottom-up rows, which is the
// order packRows() produces.
void writeInfoHeader(QDataStream &out, int width, int height, int bitsPerPixel, int imageBytes)
{
    out << quint32(InfoHeaderSize) << qint32(width) << qint32(height) << quint16(1)
        << quint16(bitsPerPixel) << quint32(0) /* BI_RGB: uncompressed */ << quint32(imageBytes)
        << qint32(0) << qint32(0) << quint32(0) << quint32(0);
}

void writePalette(QDataStream &out, const QList<QRgb> &colours)
{
    // Palette entries are stored as blue, green, red and a reserved zero byte.
    for (QRgb rgb : colours)
        out << quint8(qBlue(rgb)) << quint8(qGreen(rgb)) << quint8(qRed(rgb)) << quint8(0);
}

// Rows bottom-up, as bitmaps store them; `bit(x, y)` gives each pixel's value.
template<typename PixelValue>
QByteArray packRows(int width, int height, int bitsPerPixel, PixelValue value)
{
    const int stride = rowBytes(width, bitsPerPixel);
    // The zero fill is needed because pixels are ORed in below; it also leaves the padding at
    // zero.
    QByteArray rows(stride * height, '\0');
    for (int y = 0; y < height; ++y) {
        char *row = rows.data() + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const int bit = x * bitsPerPixel;
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 3 starts at
            // bit 12, so it goes into byte 1 with shift 8 - 4 - 4 = 0, the low half. This works
            // for depths that divide 8, and `value` must fit in `bitsPerPixel` bits or it would
            // spill into neighbouring pixels.
            const int shift = 8 - bitsPerPixel - bit % 8;
            row[bit / 8] = char(uchar(row[bit / 8]) | (value(x, y) << shift));
        }
    }
    return rows;
}

QByteArray colourRows(const PixelMap &picture, int bitsPerPixel)
{
    // Raises Transparent (-1) to Black (0), as a negative value would set bits of other pixels.
    // Zero is also what an icon needs under a masked pixel, where the colour is combined with the
    // background by XOR.
    return packRows(picture.width, picture.height, bitsPerPixel,
        [&](int x, int y) { return qMax<int>(picture.at(x, y), Black); });
}

QByteArray maskRows(const PixelMap &picture)
{
    // A mask bit of 1 keeps the background, 0 shows the icon's colour.
    return packRows(picture.width, picture.height, 1,
        [&](int x, int y) { return picture.at(x, y) == Transparent ? 1 : 0; });
}

// One image of an icon file: header (twice the height: colour rows, then the mask), palette,
// colour rows, mask rows.
QByteArray iconImage(const PixelMap &picture, int bitsPerPixel, const QList<QRgb> &palette)
{
    // Both parts are packed before the header is written, because the header records their total
    // size.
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

// A 32-bit image of an icon file: header (twice the height), the rows with their alpha, then a
// mask that leaves out the wholly transparent pixels, for programs that read no alpha.
QByteArray trueColourIconImage(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // At 4 bytes a pixel each row already ends on a 32-bit boundary, so no padding is computed.
    QByteArray colours(qsizetype(image.width()) * image.height() * 4, '\0');
    for (int y = 0; y < image.height(); ++y) {
        char *row = colours.data() + qsizetype(image.height() - 1 - y) * image.width() * 4;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            row[4 * x] = char(qBlue(pixel));
            row[4 * x + 1] = char(qGreen(pixel));
            row[4 * x + 2] = char(qRed(pixel));
            row[4 * x + 3] = char(qAlpha(pixel));
        }
    }
    // Only alpha 0 is masked out; a faint pixel with alpha 1 still counts as drawn.
    const QByteArray mask = packRows(image.width(), image.height(), 1,
        [&](int x, int y) { return qAlpha(image.pixel(x, y)) == 0 ? 1 : 0; });
    QByteArray bytes;
    FileWriter out(&bytes);
    writeInfoHeader(out, image.width(), image.height() * 2, 32, int(colours.size() + mask.size()));
    out.writeRawData(colours.constData(), int(colours.size()));
    out.writeRawData(mask.constData(), int(mask.size()));
    return bytes;
}

// Transparent glyph pixels are skipped, so the face beneath shows through. Nothing is clipped: the
// glyph must fit into the picture at `left`, `top`.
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
    // The loops leave out both ends, so the corners keep the fill colour.
    for (int x = left + 1; x < right; ++x) {
        picture.set(x, 0, Black);
        picture.set(x, bottom, Black);
    }
    for (int y = 1; y < bottom; ++y) {
        picture.set(left, y, Black);
        picture.set(right, y, Black);
    }
}

// On success `error` is left untouched, not cleared. Text mode turns CRLF line ends into plain
// line feeds.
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
    // The resolution the file records would otherwise be the screen's of the program writing it,
    // and the Windows icon file, which holds a PNG, would differ from one writer to the next.
    constexpr int DotsPerMetreAt96Dpi = 3780;
    // Works on a copy so that the caller's image keeps its own resolution. The value is 96 dots
    // per 0.0254 metres, 3779.5, rounded up.
    QImage picture = image;
    picture.setDotsPerMeterX(DotsPerMetreAt96Dpi);
    picture.setDotsPerMeterY(DotsPerMetreAt96Dpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QByteArray pngFile(const PixelMap &picture)
{
    return pngFile(Image(picture));
}

// `name` becomes part of the output file names, `map` is the glyph's file in the map folder, and
// the last field is passed to DnPicture() as `extraLeft`.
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

// The order is fixed: the Colour values index this list, and the 4-bit files store the same
// indices beside a copy of it.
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

// Works in two passes. The first checks every row and character, so the second can convert without
// meeting colourOf()'s -2.
PixelMap ReadPixelMap(const QString &text, QString *error)
{
    QStringList rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Counts blank and comment lines too, so that the number in a message matches the line in the
    // text.
    for (int number = 1; number <= lines.size(); ++number) {
        // Trimming allows indentation and stray carriage returns; a space inside a row is still
        // refused as no colour.
        const QString line = lines.at(number - 1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        // The first pixel row sets the width that all later ones must have.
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

// For a glyph 16 pixels wide the picture is 21 wide: border in column 0, highlight in 1, glyph in
// 2 to 17, shadow in 18 and 19, border in 20. Rows are laid out the same way.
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
    // Starting at 2 keeps the highlight's last pixel, at (right - 2, 1), white; the next loop does
    // the same for the bottom-left corner.
    for (int y = 2; y <= bottom - 2; ++y)
        picture.set(right - 2, y, DarkGrey);
    for (int x = 2; x <= right - 2; ++x)
        picture.set(x, bottom - 2, DarkGrey);
    drawGlyph(picture, glyph, 2, 2);
    return picture;
}

// A 16-pixel glyph with `extraLeft` 1 gives a width of 22: column 0 stays silver, the border is in
// 1, the dark line in 2, the glyph in 4 to 19 and the right border in 21. With `extraLeft` 0 the
// size equals that of UpPicture().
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
    // A bitmap has no mask, so a Transparent pixel would come out black here. The button pictures
    // have none, being filled with silver first.
    const QByteArray rows = colourRows(picture, 4);
    // 14 + 40 + 64 = 118 bytes come before the pixels, the 64 being sixteen palette entries of 4
    // bytes.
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

// The result suits only a two-colour palette like the one IconFile() passes along: index 1 means
// white there, but dark red in StandardPalette().
PixelMap Monochrome(const PixelMap &picture)
{
    PixelMap mono = picture;
    for (qint8 &pixel : mono.pixels) {
        if (pixel != Transparent)
            pixel = (pixel == White || pixel == Silver) ? 1 : 0;
    }
    return mono;
}

QByteArray IconFile(const PixelMap &picture, const QList<QImage> &images)
{
    // The order of this list is the order of the data in the file. The directory entries below
    // must be written in the same order, since each offset is the sum of the sizes before it.
    QList<QByteArray> entries {iconImage(picture, 4, StandardPalette()),
        iconImage(Monochrome(picture), 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)})};
    for (const QImage &image : images)
        entries << (image.width() >= 256 ? pngFile(image) : trueColourIconImage(image));
    QByteArray bytes;
    FileWriter out(&bytes);
    out << quint16(0) << quint16(1) /* icon */ << quint16(entries.size());
    // The first image follows the 6-byte header and the directory: with four extra images there
    // are six entries, so it starts at 6 + 6 * 16 = 102.
    qsizetype offset = 6 + entries.size() * IconEntrySize;
    const auto entry
        = [&](int width, int height, int colours, int bitsPerPixel, const QByteArray &data) {
              // A width or height of 256 is written as 0.
              out << quint8(width) << quint8(height) << quint8(colours) << quint8(0) << quint16(1)
                  << quint16(bitsPerPixel) << quint32(data.size()) << quint32(offset);
              // Captured by reference, so each call leaves the offset ready for the next entry.
              offset += data.size();
          };
    entry(picture.width, picture.height, 16, 4, entries.at(0));
    entry(picture.width, picture.height, 2, 1, entries.at(1));
    // The first two entries are the palette images, so image `i` has its data at `i + 2`. The
    // colour count is 0 because 32-bit images have no palette.
    for (qsizetype i = 0; i < images.size(); ++i)
        entry(images.at(i).width(), images.at(i).height(), 0, 32, entries.at(i + 2));
    for (const QByteArray &data : std::as_const(entries))
        out.writeRawData(data.constData(), int(data.size()));
    return bytes;
}

QImage Image(const PixelMap &picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Transparent is tested before the lookup because -1 is no index into the palette;
            // other pixels must be 0 to 15.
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

const QList<int> &WindowsIconSizes()
{
    static const QList<int> sizes {16, 24, 48, 256};
    return sizes;
}

// Paints in premultiplied format, which QPainter composes in, and converts afterwards to the plain
// ARGB that the other pictures use.
QImage RenderDrawing(const QString &path, int size)
{
    QSvgRenderer drawing(path);
    if (!drawing.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Pixel pictures are centred, never scaled: at 22 the 16-pixel picture is placed (22 - 16) / 2 = 3
// pixels in, at 24 it is 4, at 16 it is 0. Drawings are rendered afresh for each size.
QImage IconAtSize(const IconSources &sources, int size)
{
    if (size >= 48)
        return RenderDrawing(sources.drawing, size);
    const QImage picture = Image(size >= 32 ? sources.icon : sources.small);
    QImage framed(size, size, QImage::Format_ARGB32);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.drawImage((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
    return framed;
}

// `error` must be empty on entry, or the first check fails even though the map was read. Any
// failure returns an empty map, so callers never get a partial set.
QMap<QString, QByteArray> Generate(const QString &mapFolder, QString *error)
{
    const QDir folder(mapFolder);
    QMap<QString, QByteArray> files;
    for (const Button &button : Buttons) {
        const PixelMap glyph = readMapFile(folder.filePath(QLatin1String(button.map)), error);
        if (!error->isEmpty())
            return {};
        const QString name = QStringLiteral("toolbar/pictures/") + QLatin1String(button.name);
        // The names combine to paths such as toolbar/pictures/FileNewUp.bmp.
        files.insert(name + QStringLiteral("Up.bmp"), BitmapFile(UpPicture(glyph)));
        files.insert(name + QStringLiteral("Dn.bmp"),
            BitmapFile(DnPicture(glyph, button.extraLeftWhenPressed)));
    }
    IconSources sources;
    sources.icon = readMapFile(folder.filePath(QStringLiteral("icon.txt")), error);
    if (!error->isEmpty())
        return {};
    // IconAtSize() does not scale, so a picture of another size would be cropped or surrounded by
    // a border.
    if (sources.icon.width != IconSize || sources.icon.height != IconSize) {
        *error = QStringLiteral("icon.txt: the icon must be %1 x %1 pixels").arg(IconSize);
        return {};
    }
    sources.small = readMapFile(folder.filePath(QStringLiteral("icon-16.txt")), error);
    if (!error->isEmpty())
        return {};
    if (sources.small.width != 16 || sources.small.height != 16) {
        *error = QStringLiteral("icon-16.txt: the icon must be 16 x 16 pixels");
        return {};
    }
    sources.drawing = folder.filePath(QStringLiteral("icon.svg"));
    // This trial rendering is where a bad drawing is reported; later calls would only hand back a
    // null image without a message.
    if (RenderDrawing(sources.drawing, IconSize).isNull()) {
        *error = QStringLiteral("%1: not an SVG drawing that can be read").arg(sources.drawing);
        return {};
    }
    QList<QImage> windowsImages;
    for (int size : WindowsIconSizes())
        windowsImages << IconAtSize(sources, size);
    files.insert(QStringLiteral("resources/pelwick.ico"), IconFile(sources.icon, windowsImages));
    files.insert(QStringLiteral("resources/pelwick.png"), pngFile(sources.icon));
    for (int size : DesktopIconSizes()) {
        // The 32-pixel picture has already been written as pelwick.png, so it is left out of the
        // sized set.
        if (size != IconSize)
            files.insert(QStringLiteral("resources/icons/pelwick-%1.png").arg(size),
                pngFile(IconAtSize(sources, size)));
    }
    return files;
}

} // namespace Pictures
