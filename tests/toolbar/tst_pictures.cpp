/*
 * Checks the program's pictures from their source to their use. The files in the source tree must
 * equal what Pictures::Generate makes from the pixel maps, the toolbar bitmaps must have the right
 * headers, colours and button frames, and the copies compiled in as resources must match the files
 * byte for byte. readBitmap decodes a bitmap without Qt's image reader into palette indices.
 * expectedUp and expectedDn then give the index the frame requires at each pixel, or Glyph where
 * the picture is free to differ.
 */
#include "FileBytes.h"
#include "Pictures.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

// The folder is fixed when the test is built, so the source tree must still be there when it runs.
const QString SourceFolder = QStringLiteral(PELWICK_SOURCE_DIR);

// The 16-colour palette of Windows, which every picture uses.
const QList<QRgb> StandardPalette {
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

// Positions in StandardPalette of the four colours a toolbar picture may use.
enum Index { Black = 0, Silver = 7, DarkGrey = 8, White = 15 };

// A 4-bit bitmap file read by hand: its header fields and its palette indices, top row first.
struct Bitmap
{
    int width = 0;
    int height = 0;
    QList<int> indices;
    int at(int x, int y) const { return indices.at(y * width + x); }
};

// Reads and checks the headers of a 4-bit uncompressed bitmap; fails the test otherwise.
void readBitmap(const QByteArray &bytes, Bitmap *bitmap)
{
    // The pixels start at byte 118, after a 14-byte file header, a 40-byte info header and 16
    // palette entries of 4 bytes. Checking the length first keeps the fixed offsets read below
    // within the data.
    QVERIFY(bytes.size() > 118);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(u32(bytes, 2), quint32(bytes.size()));
    const quint32 pixelOffset = u32(bytes, 10);
    QCOMPARE(pixelOffset, quint32(14 + 40 + 16 * 4));
    QCOMPARE(u32(bytes, 14), quint32(40));
    // Both sizes are signed in the file. A negative height would mean rows stored top first, which
    // the row arithmetic below does not handle.
    const int width = qint32(u32(bytes, 18));
    const int height = qint32(u32(bytes, 22));
    QVERIFY(width > 0);
    QVERIFY(height > 0); // bottom-up rows
    QCOMPARE(u16(bytes, 26), quint16(1));
    QCOMPARE(u16(bytes, 28), quint16(4));
    QCOMPARE(u32(bytes, 30), quint32(0)); // BI_RGB: uncompressed
    // Zero means the full palette for the bit depth, which is 16 colours here as well.
    const quint32 colours = u32(bytes, 46);
    QVERIFY(colours == 0 || colours == 16);
    for (int i = 0; i < 16; ++i) {
        // The palette follows the two headers, 14 + 40 = 54 bytes in. An entry holds blue, green,
        // red and a spare byte, so the order is reversed for qRgb.
        const char *entry = bytes.constData() + 54 + 4 * i;
        QCOMPARE(qRgb(uchar(entry[2]), uchar(entry[1]), uchar(entry[0])), StandardPalette.at(i));
    }
    // Each row is padded to a multiple of four bytes: 24 pixels need 96 bits and take 12 bytes,
    // while 25 pixels need 100 bits and take (100 + 31) / 32 * 4 = 16.
    const int stride = (width * 4 + 31) / 32 * 4;
    QCOMPARE(bytes.size(), qsizetype(pixelOffset + stride * height));

    // The result is filled in only after every check has passed, so a failed read leaves the
    // caller's bitmap as it was.
    bitmap->width = width;
    bitmap->height = height;
    bitmap->indices.clear();
    for (int y = 0; y < height; ++y) {
        // The file stores the bottom row first: with a height of 22, y = 0 reads stored row 21.
        const char *row = bytes.constData() + pixelOffset + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            // Two pixels share a byte, the left one in the high half: x = 4 and x = 5 both come
            // from row[2].
            const uchar pair = uchar(row[x / 2]);
            bitmap->indices << (x % 2 ? pair & 0x0f : pair >> 4);
        }
    }
}

QString pictureFile(const QString &name)
{
    return SourceFolder + QStringLiteral("/src/toolbar/pictures/") + name + QStringLiteral(".bmp");
}

QString where(int x, int y)
{
    return QStringLiteral("pixel %1, %2").arg(x).arg(y);
}

// Negative, so that it cannot equal a palette index.
constexpr int Glyph = -1;

// A released picture: a black border whose four corner pixels are silver; inside it a white
// highlight along the top and left and a two-pixel dark-grey shadow along the right and bottom,
// meeting diagonally; the glyph on the face.
int expectedUp(const Bitmap &b, int x, int y)
{
    // The order of the tests decides who wins where lines meet: the outer shadow line comes before
    // the highlight, and the highlight before the inner shadow line. In a 24 x 22 picture this
    // leaves x from 2 to 20 and y from 2 to 18 for the glyph.
    const int right = b.width - 1;
    const int bottom = b.height - 1;
    if (x == 0 || x == right || y == 0 || y == bottom)
        return (x == 0 || x == right) && (y == 0 || y == bottom) ? Silver : Black;
    if (x == right - 1 || y == bottom - 1)
        return DarkGrey;
    if (x == 1 || y == 1)
        return White;
    if (x == right - 2 || y == bottom - 2)
        return DarkGrey;
    return Glyph;
}

// A pressed picture: `extraLeft` silver columns, the same border, a dark-grey line along the top
// and left, and silver around the glyph, which has moved one pixel right and one down.
int expectedDn(const Bitmap &b, int extraLeft, int x, int y)
{
    // In a 24 x 22 picture with no extra column the glyph has x from 3 to 21 and y from 3 to 19,
    // the same area as in expectedUp moved by one pixel each way.
    const int left = extraLeft;
    const int right = b.width - 1;
    const int bottom = b.height - 1;
    if (x < left)
        return Silver;
    if (x == left || x == right || y == 0 || y == bottom)
        return (x == left || x == right) && (y == 0 || y == bottom) ? Silver : Black;
    if (x == left + 1 || y == 1)
        return DarkGrey;
    if (x == left + 2 || y == 2 || x == right - 1 || y == bottom - 1)
        return Silver;
    return Glyph;
}

} // namespace

class tst_Pictures : public QObject
{
    Q_OBJECT

private slots:
    void committedPicturesMatchTheirPixelMaps();
    void pixelMapErrorsAreReported_data();
    void pixelMapErrorsAreReported();
    void bitmapHeadersAndColours_data();
    void bitmapHeadersAndColours();
    void framesFollowTheRules_data();
    void framesFollowTheRules();
    void compiledInPicturesAreTheFiles_data();
    void compiledInPicturesAreTheFiles();
};

void tst_Pictures::committedPicturesMatchTheirPixelMaps()
{
    QString error;
    // The keys are paths below src and the values are whole file contents.
    const QMap<QString, QByteArray> generated
        = Pictures::Generate(SourceFolder + QStringLiteral("/tools/pictures/maps"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Ten toolbar bitmaps, the icon file and the icon in eight sizes.
    QCOMPARE(generated.size(), 19);
    // An empty result would pass this loop without a single comparison, which is why the count is
    // checked first.
    for (auto file = generated.cbegin(); file != generated.cend(); ++file) {
        const QString path = SourceFolder + QStringLiteral("/src/") + file.key();
        const QByteArray committed = readFile(path);
        const QString hint = path + QStringLiteral(" is out of date: build the target 'pictures'");
        if (path.endsWith(QLatin1String(".png"))) {
            // The PNG's compression belongs to the image library: compare what it shows.
            const QImage expected
                = QImage::fromData(file.value()).convertToFormat(QImage::Format_ARGB32);
            // QImage treats images of different formats as unequal, so both sides are converted to
            // the same one.
            const QImage actual
                = QImage::fromData(committed).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(actual == expected, qPrintable(hint));
        } else {
            QVERIFY2(committed == file.value(), qPrintable(hint));
        }
    }
}

void tst_Pictures::pixelMapErrorsAreReported_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("ragged rows") << "// c\n#o.\n#o\n"
                                 << "line 3: 2 pixels, the rows above have 3";
    QTest::newRow("unknown character") << "#o.\n#x.\n"
                                       << "line 2: 'x' is no colour";
    QTest::newRow("no rows") << "// only a comment\n\n"
                             << "no pixel rows";
}

void tst_Pictures::pixelMapErrorsAreReported()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString reported;
    const Pictures::PixelMap map = Pictures::ReadPixelMap(text, &reported);
    QCOMPARE(reported, error);
    // A failed read must return an empty map, even when good rows came before the error.
    QCOMPARE(map.width, 0);
}

void tst_Pictures::bitmapHeadersAndColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::newRow("New Up") << "FileNewUp" << 24;
    // New is the one button whose pressed picture differs in width, 25 pixels against 24.
    QTest::newRow("New Dn") << "FileNewDn" << 25;
    QTest::newRow("Open Up") << "FileOpenUp" << 24;
    QTest::newRow("Open Dn") << "FileOpenDn" << 24;
    for (const char *name : {"Cut", "Copy", "Paste"}) {
        QTest::addRow("%s Up", name) << QStringLiteral("%1Up").arg(name) << 25;
        QTest::addRow("%s Dn", name) << QStringLiteral("%1Dn").arg(name) << 25;
    }
}

void tst_Pictures::bitmapHeadersAndColours()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    Bitmap bitmap;
    readBitmap(readFile(pictureFile(name)), &bitmap);
    // A failed check inside readBitmap returns from that function alone, so the failure has to be
    // noticed here before the bitmap is used.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bitmap.width, width);
    QCOMPARE(bitmap.height, 22);
    for (int index : std::as_const(bitmap.indices))
        QVERIFY2(index == Black || index == DarkGrey || index == Silver || index == White,
            qPrintable(QStringLiteral("palette index %1").arg(index)));
}

void tst_Pictures::framesFollowTheRules_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("extraLeft");
    QTest::newRow("New") << "FileNew" << 1;
    QTest::newRow("Open") << "FileOpen" << 0;
    QTest::newRow("Cut") << "Cut" << 0;
    QTest::newRow("Copy") << "Copy" << 0;
    QTest::newRow("Paste") << "Paste" << 0;
}

void tst_Pictures::framesFollowTheRules()
{
    QFETCH(QString, button);
    QFETCH(int, extraLeft);
    Bitmap up;
    Bitmap dn;
    readBitmap(readFile(pictureFile(button + QStringLiteral("Up"))), &up);
    readBitmap(readFile(pictureFile(button + QStringLiteral("Dn"))), &dn);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(dn.width, up.width + extraLeft);

    for (int y = 0; y < up.height; ++y) {
        for (int x = 0; x < up.width; ++x) {
            const int expected = expectedUp(up, x, y);
            if (expected != Glyph)
                QVERIFY2(up.at(x, y) == expected, qPrintable("Up " + where(x, y)));
        }
    }
    // If both faces were plain silver, every comparison below would still pass; this makes sure
    // there is a glyph to compare.
    bool drawn = false;
    for (int y = 0; y < dn.height; ++y) {
        for (int x = 0; x < dn.width; ++x) {
            const int expected = expectedDn(dn, extraLeft, x, y);
            if (expected != Glyph) {
                QVERIFY2(dn.at(x, y) == expected, qPrintable("Dn " + where(x, y)));
                continue;
            }
            // The glyph pixel the Up picture shows one pixel up and left.
            const int upX = x - 1 - extraLeft;
            // Tests the two frame functions against each other: the matching position must lie in
            // the free area of the Up picture. For New, with one extra column, the first free
            // pixel 4, 3 leads back to 2, 2.
            QCOMPARE(expectedUp(up, upX, y - 1), Glyph);
            QVERIFY2(dn.at(x, y) == up.at(upX, y - 1), qPrintable("Dn " + where(x, y)));
            drawn = drawn || dn.at(x, y) != Silver;
        }
    }
    QVERIFY2(drawn, "the face shows no glyph");
}

void tst_Pictures::compiledInPicturesAreTheFiles_data()
{
    // Using the same rows means that a picture added there is checked here too.
    bitmapHeadersAndColours_data();
}

void tst_Pictures::compiledInPicturesAreTheFiles()
{
    QFETCH(QString, name);
    const QString resource = QStringLiteral(":/toolbar/pictures/%1.bmp").arg(name);
    const QByteArray bytes = readFile(resource);
    QCOMPARE(bytes, readFile(pictureFile(name)));

    // Qt reads them as the same colours.
    Bitmap bitmap;
    readBitmap(bytes, &bitmap);
    const QImage image(resource);
    QCOMPARE(image.size(), QSize(bitmap.width, bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x)
            QCOMPARE(image.pixel(x, y), StandardPalette.at(bitmap.at(x, y)));
    }
}

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
