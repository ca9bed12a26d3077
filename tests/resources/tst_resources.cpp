/*
 * Checks what ships around the program's code: its version strings, the Windows version resource
 * and icon, the license papers, the desktop entry and what an install puts on disk. The helpers
 * come first. readResources cuts a compiled resource file into entries, and readVersionBlock turns
 * the version entry into a tree that a test walks by key. The tables VersionStrings and
 * WindowsIconImages serve several tests, so a new string or icon size is entered there once. The
 * install tests put the build into a temporary folder through installInto, look at
 * QTest::currentTestFailed() and then compare files with the source tree. Where a platform or tool
 * is missing, a test skips instead of failing.
 */
#include "FileBytes.h"
#include "resources/VersionInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The version resource's strings and what each must say.
const QList<std::pair<const char *, const char *>> VersionStrings {
    {"Comments", PELWICK_COMMENTS},
    {"CompanyName", PELWICK_COMPANY_NAME},
    {"FileDescription", PELWICK_FILE_DESCRIPTION},
    {"FileVersion", PELWICK_FILE_VERSION},
    {"InternalName", PELWICK_INTERNAL_NAME},
    {"LegalCopyright", PELWICK_LEGAL_COPYRIGHT},
    {"LegalTrademarks", PELWICK_LEGAL_TRADEMARKS},
    {"OriginalFilename", PELWICK_ORIGINAL_FILENAME},
    {"ProductName", PELWICK_PRODUCT_NAME},
    {"ProductVersion", PELWICK_PRODUCT_VERSION},
};

// The sources here are the reference that installed and compiled-in copies are compared with, so
// the tests need the source tree at the path fixed when they were built.
const QString ResourceFolder = QStringLiteral(PELWICK_SOURCE_DIR "/src/resources");
// Where the build puts the version header it generates.
const QString GeneratedResourceFolder = QStringLiteral(PELWICK_BINARY_DIR "/src/resources");

// Rounds an offset up to the next multiple of four: adding 3 passes the next multiple unless the
// offset is one already, and the mask clears the two low bits, so 38 gives 40 and 40 stays 40. The
// offset counts from the start of the byte array, so the padding comes out right only when the
// parsed structure begins at an aligned place in that array.
qsizetype alignedToFour(qsizetype at)
{
    return (at + 3) & ~qsizetype(3);
}

// A UTF-16 string ending in a null, as resource files store names and keys; `at` moves past it.
QString wideString(const QByteArray &bytes, qsizetype *at)
{
    QString text;
    // Two whole bytes must remain for another character, so a string cut off at the end of the
    // data ends there without reading past it.
    while (*at + 1 < bytes.size()) {
        const char16_t c = u16(bytes, *at);
        *at += 2;
        // `at` has moved on already, so it stands just behind the null, where the next field or
        // its padding begins.
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

// One block of a version resource: key, type (0 binary, 1 text), value and child blocks.
struct VersionBlock
{
    QString key;
    int type = 0;
    // The bytes as stored: for a text value they are UTF-16 and may still end in the null, which
    // text() takes off.
    QByteArray value;
    // Children are held by value, so a whole tree lives and dies with its root, and a pointer from
    // child() is good only while its parent exists unchanged.
    QList<VersionBlock> children;

    // Gives the first direct child whose key matches exactly, case included, or null if there is
    // none. It does not search deeper levels, so a test goes down one step at a time and checks
    // the pointer before using it.
    const VersionBlock *child(const QString &name) const
    {
        for (const VersionBlock &block : children) {
            if (block.key == name)
                return &block;
        }
        return nullptr;
    }
    // A text value without its terminating null.
    QString text() const
    {
        // The length is given in 16-bit units, half the byte count, so the conversion doesn't stop
        // at a null inside the value.
        QString result = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(value.constData()), value.size() / 2);
        // One null at most is removed and spaces are kept, so surplus padding in a value shows up
        // as a difference in the comparison.
        if (result.endsWith(QChar(0)))
            result.chop(1);
        return result;
    }
};

// Reads the block at `start` and, by calling itself, the blocks inside it. A block is three 16-bit
// numbers (whole length, value length, type), the key, padding, the value, padding and then the
// children. For the root at 0, the key VS_VERSION_INFO takes 32 bytes with its null, so `at` goes
// from 6 to 38 and is padded to 40; after the 52 bytes of its value the children start at 92.
VersionBlock readVersionBlock(const QByteArray &bytes, qsizetype start)
{
    VersionBlock block;
    const quint16 length = u16(bytes, start);
    const quint16 valueLength = u16(bytes, start + 2);
    block.type = u16(bytes, start + 4);
    qsizetype at = start + 6;
    block.key = wideString(bytes, &at);
    at = alignedToFour(at);
    // A text value's length is counted in 16-bit characters, a binary one's in bytes: a length of
    // 5 means 10 bytes of text but 5 bytes of binary data.
    const qsizetype valueBytes = block.type == 1 ? valueLength * 2 : valueLength;
    block.value = bytes.mid(at, valueBytes);
    at = alignedToFour(at + valueBytes);
    // The block's length counts from its own start and takes in its children, so this is where the
    // last child ends.
    while (at < start + length) {
        VersionBlock child = readVersionBlock(bytes, at);
        // `at` is still the start of the child, whose first number is its length. That length
        // leaves out the padding behind the child, so the next one is found by rounding up.
        at = alignedToFour(at + u16(bytes, at));
        block.children << child;
    }
    return block;
}

// One entry of a .res file, without its header. The type stays 0 when the file names it by a
// string, which matches none of the type numbers the tests look for.
struct Resource
{
    int type = 0;
    QByteArray data;
};

// The resources of a compiled .res file whose types are numbers.
QList<Resource> readResources(const QByteArray &bytes)
{
    QList<Resource> resources;
    qsizetype at = 0;
    // The two sizes at the front of an entry take 8 bytes; with fewer left there is no further
    // entry.
    while (at + 8 <= bytes.size()) {
        const quint32 dataSize = u32(bytes, at);
        const quint32 headerSize = u32(bytes, at + 4);
        Resource resource;
        // The type field is either a string or the mark 0xffff followed by the number.
        if (u16(bytes, at + 8) == 0xffff)
            resource.type = u16(bytes, at + 10);
        // The header size counts the two size fields as well, so the data starts that far from the
        // start of the entry.
        resource.data = bytes.mid(at + headerSize, dataSize);
        resources << resource;
        // Entries start at multiples of four. A 32-bit .res file opens with an empty entry, a
        // header of 32 bytes and no data, so `at` goes from 0 to 32 and the first real resource is
        // read there.
        at = alignedToFour(at + headerSize + dataSize);
    }
    return resources;
}

// The desktop entry, named after the metainfo's id.
const QString DesktopEntry = QStringLiteral("example.tarmicon.pelwick.desktop");
// The icon's drawing, which the installed scalable icon is.
const QString IconDrawing = QStringLiteral(PELWICK_SOURCE_DIR "/tools/pictures/maps/icon.svg");

// The sizes of the Windows icon file's images: bits per pixel by size, the 32-pixel ones being
// the 16-colour picture of the design and its monochrome variant.
const QList<std::pair<int, int>> WindowsIconImages {
    {32, 4}, {32, 1}, {16, 32}, {24, 32}, {48, 32}, {256, 32}};

// Counts colours with their alpha: the same red, green and blue at two opacities are two colours,
// and a transparent background takes one of the 16 a small icon may have.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours << image.pixel(x, y);
    }
    return int(colours.size());
}

// Whether every `block` x `block` square of the image is one colour, as in a picture enlarged by
// repeating its pixels.
bool madeOfBlocks(const QImage &image, int block)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Compares each pixel with the top left one of its square: with blocks of 3, x = 7 is
            // compared with x = 6. Squares cut off by the right or bottom edge are checked as far
            // as they go. A block of 1 would match any image, so callers start at 2.
            if (image.pixel(x, y) != image.pixel(x - x % block, y - y % block))
                return false;
        }
    }
    return true;
}

// Tells whether a pixel belongs to the dark outline. Places outside the image don't, which is what
// ends the runs in outlineThicknesses at the edges.
bool isOutline(const QImage &image, int x, int y)
{
    if (!image.rect().contains(x, y))
        return false;
    const QRgb pixel = image.pixel(x, y);
    // The brightest channel decides, so a dark but coloured pixel is no outline: (70, 70, 70)
    // counts, (0, 0, 128) does not. Half-transparent edge pixels count from an alpha of 128.
    return qAlpha(pixel) >= 128 && qMax(qMax(qRed(pixel), qGreen(pixel)), qBlue(pixel)) < 80;
}

// How thick the outline is at each of its pixels: the shortest of the dark runs through the
// pixel across, down and along both diagonals, in pixels.
QList<int> outlineThicknesses(const QImage &image)
{
    QList<int> thicknesses;
    const QPoint directions[] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!isOutline(image, x, y))
                continue;
            // An upper bound to begin with; the shortest of the four runs replaces it.
            int thinnest = image.width();
            for (const QPoint step : directions) {
                // The run starts with the pixel itself and grows both ways along the direction. In
                // an upright line two pixels wide, the run down is long but the one across is 2,
                // so the thickness is 2. Diagonal runs are counted in steps, not in length.
                int run = 1;
                for (int sign : {1, -1}) {
                    for (QPoint at = QPoint(x, y) + sign * step; isOutline(image, at.x(), at.y());
                         at += sign * step)
                        ++run;
                }
                thinnest = qMin(thinnest, run);
            }
            thicknesses << thinnest;
        }
    }
    return thicknesses;
}

// LICENSE's copyright line as the program states it: "Copyright (C) <years> The Pelwick authors".
QByteArray licenseCopyright()
{
    const QByteArray license = readFile(QStringLiteral(PELWICK_SOURCE_DIR "/LICENSE"));
    const QRegularExpression line(QStringLiteral("\\nCopyright \\(c\\) (.*)\\n"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(license));
    // LICENSE writes a small (c) and the program a capital one, so the beginning is put together
    // anew. Without a match the result is empty, which the pattern in licenseIsStated rejects.
    return match.hasMatch() ? "Copyright (C) " + match.captured(1).toUtf8() : QByteArray();
}

// What a Windows copy of a text file holds: every line ending in CR LF.
QByteArray windowsText(QByteArray bytes)
{
    // Expects bare LF line ends: a CR LF in the input would come out as CR CR LF. The parameter is
    // a copy, so the caller's bytes stay as they were.
    return bytes.replace("\n", "\r\n");
}

// The numbers Windows gives RT_ICON, RT_GROUP_ICON and RT_VERSION. They are spelled out because
// windows.h is included on Windows only, while versionResourceCompiles reads resources on other
// systems.
constexpr int ResourceIcon = 3;
constexpr int ResourceIconGroup = 14;
constexpr int ResourceVersion = 16;

// Installs the build into `prefix` as a user would.
void installInto(const QString &prefix)
{
    // A failed QVERIFY in here returns from this function and not from the test that called it.
    // Callers therefore have to look at QTest::currentTestFailed() straight afterwards, or they
    // would go on to check an empty folder.
    QProcess install;
    install.start(QStringLiteral(PELWICK_CMAKE),
        {QStringLiteral("--install"), QStringLiteral(PELWICK_BINARY_DIR),
            QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
}

} // namespace

// Qt Test runs the private slots as tests; one whose name ends in _data fills the rows for its
// namesake. The class has no fields and no set-up slots, so the tests share nothing but the
// constant tables above, and any of them can be run alone.
class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void versionStringsAreExact();
    void versionResourceCompiles();
    void versionInformationIsInTheProgram();
    void iconHasColourAndMonochromeImages();
    void iconFileHasEveryWindowsSize();
    void desktopEntry();
    void licenseIsStated();
    void thirdPartyNoticesCarryEveryLicense_data();
    void thirdPartyNoticesCarryEveryLicense();
    void windowsZipPapers();
    void installPutsFilesInTheStandardPlaces();
    void installedIconsAtEverySize_data();
    void installedIconsAtEverySize();
    void installedFilesPassTheirValidators_data();
    void installedFilesPassTheirValidators();
};

// Compares the generated macros with values written out here, so a change of the version or of a
// text has to be made in both places. The other tests then use the macros, many of them through
// VersionStrings.
void tst_Resources::versionStringsAreExact()
{
    QCOMPARE(QByteArray(PELWICK_VERSION), QByteArray("1.0.0.0"));
    QCOMPARE(QByteArray(PELWICK_FILE_VERSION), QByteArray("1.00"));
    QCOMPARE(QByteArray(PELWICK_PRODUCT_VERSION), QByteArray("1.00"));
    QCOMPARE(QByteArray(PELWICK_FILE_DESCRIPTION),
        QByteArray("Tarmicon Multiple Document Text File Editor ."));
    QCOMPARE(
        QByteArray(PELWICK_PRODUCT_NAME), QByteArray("Tarmicon Text Editor v1.0  release 1.0"));
    const QByteArray comments = PELWICK_COMMENTS;
    // The 17 spaces at the end and the run of three inside are part of the string, so tidying the
    // white space on either side breaks the match.
    QCOMPARE(comments,
        QByteArray("This Editor is supported with a Multiple Document Interface with "
                   "Toolbar buttons   providing a easy User interface .")
            + QByteArray(17, ' '));
    QVERIFY(!comments.endsWith(QByteArray(18, ' ')));
    QCOMPARE(QByteArray(PELWICK_INTERNAL_NAME), QByteArray("pelwick"));
    QCOMPARE(QByteArray(PELWICK_ORIGINAL_FILENAME), QByteArray("pelwick.exe"));
    // The block's name is the language and the code page in hexadecimal: 0409, and 04B0, which is
    // 1200. The three macros have to change together, as Windows finds the strings by this name.
    QCOMPARE(QByteArray(PELWICK_STRING_BLOCK), QByteArray("040904B0"));
    QCOMPARE(PELWICK_LANGUAGE, 0x0409);
    QCOMPARE(PELWICK_CODE_PAGE, 1200);
    // The macro is a comma-separated list, which the braces turn into four numbers.
    const QList<int> numbers {PELWICK_VERSION_NUMBERS};
    QCOMPARE(numbers, (QList<int> {1, 0, 0, 0}));
    for (const char *maker : {PELWICK_COMPANY_NAME, PELWICK_LEGAL_TRADEMARKS})
        QVERIFY(QByteArray(maker).contains("Tarmicon"));
    // The copyright is the authors', as LICENSE says, not the maker's.
    QCOMPARE(QByteArray(PELWICK_LEGAL_COPYRIGHT), licenseCopyright());
}

// Compiles pelwick.rc and reads the result back byte by byte, so the resource can be checked
// without Windows.
void tst_Resources::versionResourceCompiles()
{
#ifdef Q_OS_WIN
    QSKIP("The resource compiler is a program of the build machine, which a Windows test can't "
          "start; versionInformationIsInTheProgram reads what it put into pelwick.exe");
#endif
    const QString windres = QStringLiteral(PELWICK_WINDRES);
    if (windres.isEmpty())
        QSKIP("No Windows resource compiler (windres) here");
    QTemporaryDir out;
    const QString res = out.filePath(QStringLiteral("pelwick.res"));
    QProcess compiler;
    // The input is named without a folder, so the compiler has to start in the one that holds it.
    // The generated version header is elsewhere and is found through the include folder.
    compiler.setWorkingDirectory(ResourceFolder);
    compiler.start(windres,
        {QStringLiteral("--preprocessor=cpp"), QStringLiteral("--include-dir"),
            GeneratedResourceFolder, QStringLiteral("-i"), QStringLiteral("pelwick.rc"),
            QStringLiteral("-o"), res});
    QVERIFY(compiler.waitForFinished(60000));
    QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());

    const QList<Resource> resources = readResources(readFile(res));
    int icons = 0;
    int groups = 0;
    // Points into `resources`, which is const and lives to the end of the test, so the pointer
    // stays good.
    const Resource *version = nullptr;
    for (const Resource &resource : resources) {
        icons += resource.type == ResourceIcon;
        groups += resource.type == ResourceIconGroup;
        if (resource.type == ResourceVersion)
            version = &resource;
    }
    // Each image of the icon file becomes an icon resource of its own, and one group resource
    // lists them, so six images give six icons and one group.
    QCOMPARE(icons, int(WindowsIconImages.size()));
    QCOMPARE(groups, 1);
    QVERIFY(version);

    // The version data was cut out into an array of its own, so the root starts at 0 and the
    // rounding to four counts from the right place.
    const VersionBlock root = readVersionBlock(version->data, 0);
    QCOMPARE(root.key, QStringLiteral("VS_VERSION_INFO"));
    // The root's value is the fixed part of the version information, thirteen 32-bit numbers, of
    // which the first is the signature checked next.
    QCOMPARE(root.value.size(), 52);
    QCOMPARE(u32(root.value, 0), 0xfeef04bdU);
    for (qsizetype versionPart : {8, 16}) {
        QCOMPARE(u32(root.value, versionPart), 0x00010000U);
        QCOMPARE(u32(root.value, versionPart + 4), 0U);
    }

    const VersionBlock *strings = root.child(QStringLiteral("StringFileInfo"));
    QVERIFY(strings);
    QCOMPARE(strings->children.size(), 1);
    const VersionBlock &table = strings->children.first();
    QCOMPARE(table.key, QStringLiteral("040904B0"));
    // The keys in VersionStrings all differ, so the same number of entries, with each key found
    // below, means that the resource has no string besides those listed.
    QCOMPARE(table.children.size(), VersionStrings.size());
    for (const auto &[key, value] : VersionStrings) {
        const VersionBlock *entry = table.child(QLatin1String(key));
        QVERIFY2(entry, key);
        QCOMPARE(entry->type, 1);
        QCOMPARE(entry->text(), QLatin1String(value));
    }

    const VersionBlock *variables = root.child(QStringLiteral("VarFileInfo"));
    QVERIFY(variables);
    const VersionBlock *translation = variables->child(QStringLiteral("Translation"));
    QVERIFY(translation);
    // Four bytes are a single pair of language and code page. It has to agree with the name of the
    // string table, 040904B0, since readers use the pair to find the table.
    QCOMPARE(translation->value.size(), 4);
    QCOMPARE(u16(translation->value, 0), quint16(0x0409));
    QCOMPARE(u16(translation->value, 2), quint16(1200));
}

// What Windows itself reads from pelwick.exe: the Explorer's properties and the program icon.
void tst_Resources::versionInformationIsInTheProgram()
{
#ifndef Q_OS_WIN
    QSKIP("Only Windows reads resources from a program file");
#else
    // Kept in a variable of its own because the calls below take a pointer into it.
    const std::wstring program
        = QDir::toNativeSeparators(QStringLiteral(PELWICK_PROGRAM)).toStdWString();
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    QVERIFY(size > 0);
    // VerQueryValueW copies nothing: the pointers it gives lead into this buffer, which must stay
    // alive and unchanged while they are used.
    QByteArray info(size, 0);
    QVERIFY(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    void *value = nullptr;
    UINT length = 0;
    QVERIFY(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    QCOMPARE(fixed->dwSignature, DWORD(0xfeef04bd));
    QCOMPARE(fixed->dwFileVersionMS, DWORD(0x00010000));
    QCOMPARE(fixed->dwProductVersionLS, DWORD(0));
    for (const auto &[key, text] : VersionStrings) {
        // The path names the table and then the key, for example
        // \StringFileInfo\040904B0\FileVersion.
        const std::wstring path
            = (QStringLiteral("\\StringFileInfo\\040904B0\\") + QLatin1String(key)).toStdWString();
        QVERIFY2(VerQueryValueW(info.data(), path.c_str(), &value, &length), key);
        QCOMPARE(QString::fromWCharArray(static_cast<const wchar_t *>(value)), QLatin1String(text));
    }

    // Loaded as a data file, the program is mapped for its resources and none of its code runs.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    QVERIFY(module);
    int icons = 0;
    // The callback captures nothing, so it can be passed as a plain function pointer; the counter
    // travels through the LONG_PTR argument instead. Returning TRUE keeps the enumeration going,
    // so all groups are counted.
    EnumResourceNamesW(
        module, RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
            ++*reinterpret_cast<int *>(count);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&icons));
    FreeLibrary(module);
    // This counts icon groups, not images: the six sizes belong to one group.
    QCOMPARE(icons, 1);
#endif
}

void tst_Resources::iconHasColourAndMonochromeImages()
{
    const QString path = ResourceFolder + QStringLiteral("/pelwick.ico");
    const QByteArray ico = readFile(path);
    // An icon file starts with a header of 6 bytes and has 16 bytes for each image. The header and
    // two entries, 38 bytes, have to be there before the fields below are read.
    QVERIFY(ico.size() > 6 + 2 * 16);
    QCOMPARE(u16(ico, 0), quint16(0));
    QCOMPARE(u16(ico, 2), quint16(1));
    // The two 32-pixel pictures come first; iconFileHasEveryWindowsSize checks the others.
    QCOMPARE(u16(ico, 4), quint16(WindowsIconImages.size()));
    const int colours[] = {16, 2};
    const int bits[] = {4, 1};
    for (int entry = 0; entry < 2; ++entry) {
        // The entries follow the header, so the first is at 6 and the second at 22. Within an
        // entry, width and height are at 0 and 1, the number of colours at 2, the bits per pixel
        // at 6, the data's size at 8 and its offset at 12.
        const qsizetype at = 6 + 16 * entry;
        QCOMPARE(uchar(ico.at(at)), uchar(32));
        QCOMPARE(uchar(ico.at(at + 1)), uchar(32));
        QCOMPARE(uchar(ico.at(at + 2)), uchar(colours[entry]));
        QCOMPARE(u16(ico, at + 6), quint16(bits[entry]));
        // The offset leads to the bitmap's own header, which repeats the bits per pixel at 14 and
        // has the compression at 16. Both places are checked because a reader may go by either.
        const quint32 offset = u32(ico, at + 12);
        QCOMPARE(u16(ico, offset + 14), quint16(bits[entry]));
        QCOMPARE(u32(ico, offset + 16), 0U); // uncompressed
    }

    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), int(WindowsIconImages.size()));
    QList<QImage> images;
    // Only the first two images are decoded, the colour one at 0 and the monochrome one at 1, in
    // the order WindowsIconImages gives them.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(reader.jumpToImage(i));
        images << reader.read().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(images.last().size(), QSize(32, 32));
    }
    // Transparent background, the title bars cyan in colour and black in monochrome.
    bool cyan = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb colour = images.at(0).pixel(x, y);
            const QRgb mono = images.at(1).pixel(x, y);
            // Equal alpha at every pixel means that both pictures have the same outline and differ
            // in colour only.
            QCOMPARE(qAlpha(colour), qAlpha(mono));
            cyan = cyan || colour == qRgb(0, 255, 255);
            if (qAlpha(mono) != 0)
                QVERIFY(mono == qRgb(0, 0, 0) || mono == qRgb(255, 255, 255));
            if (colour == qRgb(0, 255, 255))
                QCOMPARE(mono, qRgb(0, 0, 0));
        }
    }
    // Without this, a colour picture that has lost its cyan would pass, as the check for black
    // beneath it would never apply.
    QVERIFY(cyan);
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        QCOMPARE(qAlpha(images.at(0).pixel(corner)), 0);

    // The desktop entry's PNG and the one compiled in are the icon's colour image.
    const QImage png(ResourceFolder + QStringLiteral("/pelwick.png"));
    // Both sides are brought to the same pixel format first, so the comparison is about the pixels
    // and not about how each file stores them.
    QCOMPARE(png.convertToFormat(QImage::Format_ARGB32), images.at(0));
    QCOMPARE(readFile(QStringLiteral(":/resources/pelwick.png")),
        readFile(ResourceFolder + QStringLiteral("/pelwick.png")));
}

// The 32-bit images Windows picks for the other sizes: each the PNG the desktops get.
void tst_Resources::iconFileHasEveryWindowsSize()
{
    const QString path = ResourceFolder + QStringLiteral("/pelwick.ico");
    const QByteArray ico = readFile(path);
    QCOMPARE(u16(ico, 4), quint16(WindowsIconImages.size()));
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), int(WindowsIconImages.size()));
    for (int entry = 0; entry < WindowsIconImages.size(); ++entry) {
        const auto [size, bits] = WindowsIconImages.at(entry);
        const qsizetype at = 6 + 16 * entry;
        // 256 is written as 0.
        QCOMPARE(uchar(ico.at(at)), uchar(size % 256));
        QCOMPARE(uchar(ico.at(at + 1)), uchar(size % 256));
        QCOMPARE(u16(ico, at + 6), quint16(bits));
        // Cuts the image's own bytes out of the file by the size at 8 and the offset at 12 of its
        // entry.
        const QByteArray data = ico.mid(u32(ico, at + 12), u32(ico, at + 8));
        // Only the 256-pixel image is stored as a PNG file; the smaller ones must be plain
        // bitmaps. The comparison checks both directions.
        QCOMPARE(data.startsWith("\x89PNG"), size == 256);

        QVERIFY(reader.jumpToImage(entry));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(size, size));
        // The 4-bit and 1-bit pictures are left to iconHasColourAndMonochromeImages; the other
        // four have a PNG of the same size to match.
        if (bits == 32) {
            const QImage desktop
                = QImage(ResourceFolder + QStringLiteral("/icons/pelwick-%1.png").arg(size))
                      .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image, desktop);
        }
    }
}

void tst_Resources::desktopEntry()
{
    const QString path = ResourceFolder + QLatin1Char('/') + DesktopEntry;
    QSettings entry(path, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value("Type").toString(), QStringLiteral("Application"));
    QCOMPARE(entry.value("Name").toString(), QStringLiteral("Tarmicon MDI Text Editor"));
    // %F: file managers list the editor under "Open with" and pass the chosen files.
    QCOMPARE(entry.value("Exec").toString(), QStringLiteral("pelwick %F"));
    QCOMPARE(entry.value("Icon").toString(), QStringLiteral("pelwick"));
    QCOMPARE(entry.value("Terminal").toString(), QStringLiteral("false"));
    QCOMPARE(entry.value("StartupNotify").toString(), QStringLiteral("true"));
    // The lists are looked up in the raw bytes, which also pins their order and the closing
    // semicolon. The line breaks around them make sure that a whole line matches and not part of a
    // longer one.
    QVERIFY(readFile(path).contains("\nCategories=Utility;TextEditor;Qt;\n"));
    QVERIFY(readFile(path).contains("\nMimeType=text/plain;\n"));
    // The launcher's "New Window" opens a frame of its own.
    QVERIFY(readFile(path).contains("\nActions=new-window;\n"));
    // Groups nest in QSettings, so without leaving this one the next would be looked for inside
    // it.
    entry.endGroup();
    entry.beginGroup(QStringLiteral("Desktop Action new-window"));
    QCOMPARE(entry.value("Name").toString(), QStringLiteral("New Window"));
    QCOMPARE(entry.value("Exec").toString(), QStringLiteral("pelwick --new-window"));
}

void tst_Resources::licenseIsStated()
{
    const QByteArray license = readFile(QStringLiteral(PELWICK_SOURCE_DIR "/LICENSE"));
    QVERIFY(license.startsWith("MIT License\n"));
    QVERIFY(license.contains("permission notice shall be included in all\ncopies"));
    // The years since the project began, and one holder.
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^Copyright \\(C\\) 2026(-20\\d\\d)? The Pelwick authors$"))
                 .match(QString::fromUtf8(licenseCopyright()))
                 .hasMatch(),
        licenseCopyright().constData());
    QCOMPARE(license.count("Copyright"), 1);
    const QByteArray authors = readFile(QStringLiteral(PELWICK_SOURCE_DIR "/AUTHORS"));
    QVERIFY(authors.startsWith("The Pelwick authors\n"));
    QVERIFY(authors.contains("How to be listed"));
    QVERIFY(readFile(ResourceFolder + QStringLiteral("/pelwick.metainfo.xml.in"))
                .contains("<project_license>MIT</project_license>"));
    QVERIFY(readFile(QStringLiteral(PELWICK_SOURCE_DIR "/README.md")).contains("MIT license"));
    // No other holder anywhere the program or its packages state a copyright of their own.
    const QRegularExpression otherHolder(
        QStringLiteral("Copyright \\([cC]\\) [^\\n]*Tarmicon|Copyright \\([cC]\\) 20\\d\\d "
                       "(?!The Pelwick authors)"));
    for (const QString &file : {QStringLiteral(PELWICK_SOURCE_DIR "/AUTHORS"),
             QStringLiteral(PELWICK_SOURCE_DIR "/README.md"),
             QStringLiteral(PELWICK_SOURCE_DIR "/scripts/windows-papers"),
             ResourceFolder + QStringLiteral("/pelwick.1.in"),
             ResourceFolder + QStringLiteral("/pelwick.metainfo.xml.in"),
             GeneratedResourceFolder + QStringLiteral("/VersionInfo.h")}) {
        const QString text = QString::fromUtf8(readFile(file));
        // A file that can't be read gives no match either, so an empty text has to fail here or it
        // would count as having no other holder.
        QVERIFY2(!text.isEmpty(), qPrintable(file));
        const QRegularExpressionMatch other = otherHolder.match(text);
        QVERIFY2(!other.hasMatch(), qPrintable(file + QStringLiteral(": ") + other.captured()));
    }
}

// The headings include their numbers, so adding a library in the middle of the notices means
// renumbering the rows here. The words are searched for exactly, line breaks included: a phrase
// that wraps in the file must either be cut short or carry the break, as the FreeType row does.
void tst_Resources::thirdPartyNoticesCarryEveryLicense_data()
{
    // The heading of the library's section and words of its notice and license text that the
    // section must carry.
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("notice");
    QTest::newRow("Qt") << "1. Qt"
                        << QStringList {"The Qt Company Ltd.",
                               "GNU Lesser General Public License version 3", "LGPL-3.0.txt"};
    QTest::newRow("zlib") << "2. zlib"
                          << QStringList {"Jean-loup Gailly and Mark Adler",
                                 "This software is provided 'as-is'"};
    QTest::newRow("PCRE2") << "3. PCRE2"
                           << QStringList {"University of Cambridge",
                                  "Redistributions in binary form must reproduce",
                                  "Zoltan Herczeg"};
    QTest::newRow("libpng") << "4. libpng"
                            << QStringList {"The PNG Reference Library Authors",
                                   "COPYRIGHT NOTICE, DISCLAIMER, and LICENSE"};
    QTest::newRow("HarfBuzz") << "5. HarfBuzz"
                              << QStringList {"Behdad Esfahbod",
                                     "Permission is hereby granted, without written agreement"};
    QTest::newRow("FreeType")
        << "6. FreeType"
        << QStringList {"Portions of this software are copyright © 2022 The FreeType Project "
                        "(www.freetype.org).\nAll rights reserved.",
               "The FreeType Project LICENSE", "Francesco Zappa Nardelli"};
    QTest::newRow("double-conversion")
        << "7. double-conversion"
        << QStringList {"the V8 project authors", "Redistributions in binary form must reproduce"};
    QTest::newRow("MinGW-w64 runtime")
        << "8. The MinGW-w64 runtime"
        << QStringList {"GCC RUNTIME LIBRARY EXCEPTION", "mingw-w64 project",
               "Permission is hereby granted, free of charge", "Lockless Inc."};
}

// The Windows zip's notices of the libraries built into it: each one's section, in the contents
// and then between two rules above its text, with its copyright notice and license text.
void tst_Resources::thirdPartyNoticesCarryEveryLicense()
{
    QFETCH(QString, heading);
    QFETCH(QStringList, notice);
    const QString text
        = QString::fromUtf8(readFile(ResourceFolder + QStringLiteral("/THIRD-PARTY-NOTICES.txt")));
    QVERIFY2(text.contains(QStringLiteral("\n  ") + heading), qPrintable(heading));
    // A rule is a line of 72 equal signs, taken with the line breaks on both sides.
    const QString rule = QStringLiteral("\n%1\n").arg(QString(72, QLatin1Char('=')));
    // Joining rule and heading finds the heading of the section itself and not its line in the
    // contents, which is indented by two spaces and has no rule directly above it.
    const qsizetype start = text.indexOf(rule + heading);
    QVERIFY2(start > 0, qPrintable(heading));
    // The search starts behind the first rule, so this finds the second one, below the heading,
    // where the section's text begins.
    const qsizetype textStart = text.indexOf(rule, start + rule.size());
    QVERIFY(textStart > start);
    // The next section's upper rule ends this one. The last section has none after it: `end` is
    // then -1, and mid() takes everything to the end of the file.
    const qsizetype end = text.indexOf(rule, textStart + rule.size());
    const QString section = text.mid(textStart, end < 0 ? -1 : end - textStart);
    for (const QString &words : notice)
        QVERIFY2(section.contains(words), qPrintable(words));
}

// The papers beside the program in the Windows zip, as scripts/windows-papers writes them: the
// license, the authors, the notices, the files they name, and the index naming every library.
void tst_Resources::windowsZipPapers()
{
#ifdef Q_OS_WIN
    QSKIP("The zip's papers are written on the Debian machine that builds it");
#endif
    for (const char *package : {"libqt6core6", "gcc-mingw-w64-base", "mingw-w64-common"}) {
        if (!QFileInfo::exists(QStringLiteral("/usr/share/doc/%1/copyright").arg(package)))
            QSKIP("The Windows build's Debian packages are missing (scripts/build-windows "
                  "installs them)");
    }
    QTemporaryDir zip;
    QProcess papers;
    papers.start(QStringLiteral("bash"),
        {QStringLiteral(PELWICK_SOURCE_DIR "/scripts/windows-papers"), zip.path()});
    QVERIFY(papers.waitForFinished(60000));
    // The exit status is checked as well because the exit code means nothing after a crash.
    QVERIFY2(papers.exitStatus() == QProcess::NormalExit && papers.exitCode() == 0,
        papers.readAllStandardError().constData());

    for (const char *paper : {"LICENSE", "AUTHORS"}) {
        // The papers get a .txt ending and CR LF line ends in the zip, so the source is converted
        // before the two are compared.
        QCOMPARE(readFile(zip.filePath(QLatin1String(paper) + QStringLiteral(".txt"))),
            windowsText(readFile(QStringLiteral(PELWICK_SOURCE_DIR "/") + QLatin1String(paper))));
    }
    QCOMPARE(readFile(zip.filePath(QStringLiteral("THIRD-PARTY-NOTICES.txt"))),
        windowsText(readFile(ResourceFolder + QStringLiteral("/THIRD-PARTY-NOTICES.txt"))));
    for (const char *name : {"LGPL-3.0.txt", "GPL-3.0.txt", "qt6-base-copyright.txt",
             "gcc-mingw-w64-base-copyright.txt", "mingw-w64-common-copyright.txt"}) {
        const QString path = zip.filePath(QStringLiteral("licenses/") + QLatin1String(name));
        // A missing file has size 0, and a stub or an error message would hardly reach 1000 bytes,
        // so this asks for a real text without pinning its wording.
        QVERIFY2(QFileInfo(path).size() > 1000, name);
    }
    QVERIFY(readFile(zip.filePath(QStringLiteral("licenses/LGPL-3.0.txt")))
                .contains("GNU LESSER GENERAL PUBLIC LICENSE\r\n"));
    const QByteArray index = readFile(zip.filePath(QStringLiteral("LICENSES.txt")));
    QVERIFY(index.startsWith("Tarmicon MDI Text Editor (pelwick.exe)\r\n" + licenseCopyright()
        + ". Released under the MIT license"));
    for (const char *name : {"THIRD-PARTY-NOTICES.txt", "Qt 6.4.2", "zlib", "PCRE2", "libpng",
             "HarfBuzz", "FreeType", "double-conversion", "MinGW-w64 runtime"})
        QVERIFY2(index.contains(name), name);
}

void tst_Resources::installPutsFilesInTheStandardPlaces()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("The desktop entry is installed on freedesktop systems only");
#endif
    QTemporaryDir prefix;
    installInto(prefix.path());
    // installInto() can't end this test itself; without this return, one failed install would be
    // reported as a missing program.
    if (QTest::currentTestFailed())
        return;

    const QFileInfo program(prefix.filePath(QStringLiteral("bin/pelwick")));
    QVERIFY(program.isFile());
    QVERIFY(program.isExecutable());
    QCOMPARE(readFile(prefix.filePath(QStringLiteral("share/applications/") + DesktopEntry)),
        readFile(ResourceFolder + QLatin1Char('/') + DesktopEntry));
    QCOMPARE(
        readFile(prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/pelwick.svg"))),
        readFile(IconDrawing));
    QCOMPARE(
        readFile(prefix.filePath(QStringLiteral("share/icons/hicolor/32x32/apps/pelwick.png"))),
        readFile(ResourceFolder + QStringLiteral("/pelwick.png")));
    // Only the presence and size of the pictures are checked here; installedIconsAtEverySize looks
    // at what they show.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString icon = QStringLiteral("share/icons/hicolor/%1x%1/apps/pelwick.png").arg(size);
        QCOMPARE(QImage(prefix.filePath(icon)).size(), QSize(size, size));
    }

    // The license and who holds the copyright, with the documentation.
    for (const char *paper : {"LICENSE", "AUTHORS"}) {
        QCOMPARE(
            readFile(prefix.filePath(QStringLiteral("share/doc/pelwick/") + QLatin1String(paper))),
            readFile(QStringLiteral(PELWICK_SOURCE_DIR "/") + QLatin1String(paper)));
    }

    const QByteArray manual = readFile(prefix.filePath(QStringLiteral("share/man/man1/pelwick.1")));
    // The title line is compared whole, with the month and the version. The version follows the
    // macro, but a new month in the manual has to be entered here too.
    QVERIFY(manual.contains(
        "\n.TH PELWICK 1 \"December 2026\" \"pelwick " PELWICK_VERSION "\" \"User Commands\"\n"));
    QVERIFY(manual.contains("\n.SH COPYRIGHT\n" + licenseCopyright() + ".\n"));
    QVERIFY(manual.contains("MIT license"));
    QVERIFY(manual.contains("\n.I LICENSE\n"));
    QVERIFY(manual.contains("\n.SH AUTHORS\nThe Pelwick authors"));
    const QByteArray metainfo = readFile(
        prefix.filePath(QStringLiteral("share/metainfo/example.tarmicon.pelwick.metainfo.xml")));
    // The tag is left open behind the version, so further attributes may follow it.
    QVERIFY(metainfo.contains("<release version=\"" PELWICK_VERSION "\""));
    QVERIFY(metainfo.contains(
        "<launchable type=\"desktop-id\">example.tarmicon.pelwick.desktop</launchable>"));
    QVERIFY(metainfo.contains("<project_license>MIT</project_license>"));
}

void tst_Resources::installedIconsAtEverySize_data()
{
    QTest::addColumn<int>("size");
    // Drawn: rendered from the drawing, not a picture of whole pixels.
    QTest::addColumn<bool>("drawn");
    // Up to 32 pixels the icons are pixel pictures with hard edges; from 48 on they are rendered
    // from the drawing. The flag chooses which half of the test applies.
    for (int size : {16, 22, 24, 32})
        QTest::addRow("%d pixels", size) << size << false;
    for (int size : {48, 64, 128, 256})
        QTest::addRow("%d pixels", size) << size << true;
}

// What a desktop shows of the installed icons: sharp pictures at the small sizes, the drawing at
// the large ones, never a small picture enlarged.
void tst_Resources::installedIconsAtEverySize()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("The icon theme's files are installed on freedesktop systems only");
#endif
    QFETCH(int, size);
    QFETCH(bool, drawn);
    // Each row installs into a fresh folder that is removed when the row ends, so no row sees
    // another's files.
    QTemporaryDir prefix;
    installInto(prefix.path());
    if (QTest::currentTestFailed())
        return;
    const QString hicolor = prefix.filePath(QStringLiteral("share/icons/hicolor/"));
    const QImage icon = QImage(hicolor + QStringLiteral("%1x%1/apps/pelwick.png").arg(size))
                            .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(size, size));
    // Only the upper corners have to be transparent at all sizes.
    for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0)})
        QCOMPARE(qAlpha(icon.pixel(corner)), 0);
    // Counts opaque pixels near cyan, with some room because rendered icons don't hit the pure
    // colour everywhere. The bars must cover at least a fortieth of the picture: 6 of the 256
    // pixels at size 16, and 1638 of 65536 at size 256.
    int cyan = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            cyan += qAlpha(pixel) == 255 && qRed(pixel) < 64 && qGreen(pixel) > 170
                && qBlue(pixel) > 190;
        }
    }
    // The two title bars.
    QVERIFY2(cyan >= size * size / 40, qPrintable(QString::number(cyan)));

    if (!drawn) {
        // Whole pixels of the 16-colour palette, nothing blurred.
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                QVERIFY(qAlpha(icon.pixel(x, y)) == 0 || qAlpha(icon.pixel(x, y)) == 255);
        }
        QVERIFY(distinctColours(icon) <= 16);
        // The checks below are for rendered icons; a pixel picture would fail the first of them,
        // which wants more than 64 colours.
        return;
    }
    // Smooth edges bring many blended shades, which a picture in 16 colours enlarged by repeating
    // its pixels doesn't have.
    QVERIFY2(distinctColours(icon) > 64, qPrintable(QString::number(distinctColours(icon))));
    // Looks for enlargement from any size down to 16 pixels: at 48 the blocks tried are 2 and 3,
    // at 256 they run from 2 to 16. The 32-pixel picture enlarged to 256 would be caught at 8.
    for (int block = 2; block <= size / 16; ++block)
        QVERIFY2(!madeOfBlocks(icon, block), qPrintable(QStringLiteral("blocks of %1").arg(block)));

    // The installed drawing renders as this picture.
    const QString drawing = hicolor + QStringLiteral("scalable/apps/pelwick.svg");
    QImageReader reader(drawing);
    // Reading SVG takes a plugin that Qt loads at run time, so its absence skips the rest of the
    // row instead of failing it.
    if (!reader.canRead())
        QSKIP("Qt's SVG image plugin is missing (scripts/setup installs it)");
    // Has to be set before read(), so that the drawing comes out at the icon's size and can be
    // compared pixel by pixel.
    reader.setScaledSize(QSize(size, size));
    const QImage rendered = reader.read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(rendered.size(), icon.size());
    // A pixel differs if any channel is off by more than 8, and one pixel in a hundred may: 23 at
    // size 48, 655 at size 256. This leaves room for small differences in how edges are smoothed,
    // but not for another picture.
    int differing = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb a = icon.pixel(x, y);
            const QRgb b = rendered.pixel(x, y);
            differing += qAbs(qAlpha(a) - qAlpha(b)) > 8 || qAbs(qRed(a) - qRed(b)) > 8
                || qAbs(qGreen(a) - qGreen(b)) > 8 || qAbs(qBlue(a) - qBlue(b)) > 8;
        }
    }
    QVERIFY2(differing <= size * size / 100, qPrintable(QString::number(differing)));

    if (size == 256) {
        // The outline is a line of two pixels at most, where the enlarged 32-pixel picture had
        // eight; only where lines meet is it thicker.
        QList<int> thicknesses = outlineThicknesses(icon);
        // Makes sure that an outline was found at all; with few or no dark pixels the figure taken
        // below would say nothing.
        QVERIFY(thicknesses.size() > 1000);
        std::sort(thicknesses.begin(), thicknesses.end());
        // Takes the thickness that 97 of 100 outline pixels don't exceed. Of 2000 sorted values
        // this is the one at index 1940, so the 59 behind it may be thicker where lines meet.
        const int thickest = thicknesses.at(thicknesses.size() * 97 / 100);
        QVERIFY2(thickest <= 2, qPrintable(QString::number(thickest)));
    }
}

// The file to check must be the last argument and relative to the install folder, because the test
// puts the folder in front of that argument alone.
void tst_Resources::installedFilesPassTheirValidators_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry")
        << "desktop-file-validate"
        << QStringList {"share/applications/example.tarmicon.pelwick.desktop"};
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList {"validate", "--no-net",
                                     "share/metainfo/example.tarmicon.pelwick.metainfo.xml"};
}

void tst_Resources::installedFilesPassTheirValidators()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("These files are installed on freedesktop systems only");
#endif
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    if (QStandardPaths::findExecutable(validator).isEmpty())
        QSKIP("The validator is not installed (scripts/setup installs it)");
    QTemporaryDir prefix;
    installInto(prefix.path());
    if (QTest::currentTestFailed())
        return;

    // The fetched list is the test's own copy, so changing it leaves the row's data as it was.
    arguments.last() = prefix.filePath(arguments.last());
    QProcess check;
    // Errors and normal output come as one text, so the message of a failed check and the search
    // for warnings cover both.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(validator, arguments);
    QVERIFY(check.waitForFinished(60000));
    const QByteArray output = check.readAll();
    QVERIFY2(
        check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, output.constData());
    // Neither tool fails on a warning; none is wanted.
    QVERIFY2(!output.contains("W: ") && !output.contains("warning"), output.constData());
}

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
