#include "FileBytes.h"
#include "resources/VersionInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString ResourceFolder = QStringLiteral(PELWICK_SOURCE_DIR "/src/resources");
// Where the build puts the version header it generates.
const QString GeneratedResourceFolder = QStringLiteral(PELWICK_BINARY_DIR "/src/resources");

qsizetype alignedToFour(qsizetype at)
{
    return (at + 3) & ~qsizetype(3);
}

// A UTF-16 string ending in a null, as resource files store names and keys; `at` moves past it.
QString wideString(const QByteArray &bytes, qsizetype *at)
{
    QString text;
    while (*at + 1 < bytes.size()) {
        const char16_t c = u16(bytes, *at);
        *at += 2;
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
    QByteArray value;
    QList<VersionBlock> children;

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
        QString result = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(value.constData()), value.size() / 2);
        if (result.endsWith(QChar(0)))
            result.chop(1);
        return result;
    }
};

VersionBlock readVersionBlock(const QByteArray &bytes, qsizetype start)
{
    VersionBlock block;
    const quint16 length = u16(bytes, start);
    const quint16 valueLength = u16(bytes, start + 2);
    block.type = u16(bytes, start + 4);
    qsizetype at = start + 6;
    block.key = wideString(bytes, &at);
    at = alignedToFour(at);
    const qsizetype valueBytes = block.type == 1 ? valueLength * 2 : valueLength;
    block.value = bytes.mid(at, valueBytes);
    at = alignedToFour(at + valueBytes);
    while (at < start + length) {
        VersionBlock child = readVersionBlock(bytes, at);
        at = alignedToFour(at + u16(bytes, at));
        block.children << child;
    }
    return block;
}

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
    while (at + 8 <= bytes.size()) {
        const quint32 dataSize = u32(bytes, at);
        const quint32 headerSize = u32(bytes, at + 4);
        Resource resource;
        if (u16(bytes, at + 8) == 0xffff)
            resource.type = u16(bytes, at + 10);
        resource.data = bytes.mid(at + headerSize, dataSize);
        resources << resource;
        at = alignedToFour(at + headerSize + dataSize);
    }
    return resources;
}

constexpr int ResourceIcon = 3;
constexpr int ResourceIconGroup = 14;
constexpr int ResourceVersion = 16;

// Installs the build into `prefix` as a user would.
void installInto(const QString &prefix)
{
    QProcess install;
    install.start(QStringLiteral(PELWICK_CMAKE),
        {QStringLiteral("--install"), QStringLiteral(PELWICK_BINARY_DIR),
            QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
}

} // namespace

class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void versionStringsAreExact();
    void versionResourceCompiles();
    void iconHasColourAndMonochromeImages();
    void desktopEntry();
    void installPutsFilesInTheStandardPlaces();
    void installedFilesPassTheirValidators_data();
    void installedFilesPassTheirValidators();
};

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
    QCOMPARE(comments,
        QByteArray("This Editor is supported with a Multiple Document Interface with "
                   "Toolbar buttons   providing a easy User interface .")
            + QByteArray(17, ' '));
    QVERIFY(!comments.endsWith(QByteArray(18, ' ')));
    QCOMPARE(QByteArray(PELWICK_INTERNAL_NAME), QByteArray("pelwick"));
    QCOMPARE(QByteArray(PELWICK_ORIGINAL_FILENAME), QByteArray("pelwick.exe"));
    QCOMPARE(QByteArray(PELWICK_STRING_BLOCK), QByteArray("040904B0"));
    QCOMPARE(PELWICK_LANGUAGE, 0x0409);
    QCOMPARE(PELWICK_CODE_PAGE, 1200);
    const QList<int> numbers {PELWICK_VERSION_NUMBERS};
    QCOMPARE(numbers, (QList<int> {1, 0, 0, 0}));
    for (const char *maker :
        {PELWICK_COMPANY_NAME, PELWICK_LEGAL_COPYRIGHT, PELWICK_LEGAL_TRADEMARKS})
        QVERIFY(QByteArray(maker).contains("Tarmicon"));
}

void tst_Resources::versionResourceCompiles()
{
    const QString windres = QStringLiteral(PELWICK_WINDRES);
    if (windres.isEmpty())
        QSKIP("No Windows resource compiler (windres) here");
    QTemporaryDir out;
    const QString res = out.filePath(QStringLiteral("pelwick.res"));
    QProcess compiler;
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
    const Resource *version = nullptr;
    for (const Resource &resource : resources) {
        icons += resource.type == ResourceIcon;
        groups += resource.type == ResourceIconGroup;
        if (resource.type == ResourceVersion)
            version = &resource;
    }
    QCOMPARE(icons, 2);
    QCOMPARE(groups, 1);
    QVERIFY(version);

    const VersionBlock root = readVersionBlock(version->data, 0);
    QCOMPARE(root.key, QStringLiteral("VS_VERSION_INFO"));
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
    const QList<std::pair<const char *, const char *>> expected {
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
    QCOMPARE(table.children.size(), expected.size());
    for (const auto &[key, value] : expected) {
        const VersionBlock *entry = table.child(QLatin1String(key));
        QVERIFY2(entry, key);
        QCOMPARE(entry->type, 1);
        QCOMPARE(entry->text(), QLatin1String(value));
    }

    const VersionBlock *variables = root.child(QStringLiteral("VarFileInfo"));
    QVERIFY(variables);
    const VersionBlock *translation = variables->child(QStringLiteral("Translation"));
    QVERIFY(translation);
    QCOMPARE(translation->value.size(), 4);
    QCOMPARE(u16(translation->value, 0), quint16(0x0409));
    QCOMPARE(u16(translation->value, 2), quint16(1200));
}

void tst_Resources::iconHasColourAndMonochromeImages()
{
    const QString path = ResourceFolder + QStringLiteral("/pelwick.ico");
    const QByteArray ico = readFile(path);
    QVERIFY(ico.size() > 6 + 2 * 16);
    QCOMPARE(u16(ico, 0), quint16(0));
    QCOMPARE(u16(ico, 2), quint16(1));
    QCOMPARE(u16(ico, 4), quint16(2));
    const int colours[] = {16, 2};
    const int bits[] = {4, 1};
    for (int entry = 0; entry < 2; ++entry) {
        const qsizetype at = 6 + 16 * entry;
        QCOMPARE(uchar(ico.at(at)), uchar(32));
        QCOMPARE(uchar(ico.at(at + 1)), uchar(32));
        QCOMPARE(uchar(ico.at(at + 2)), uchar(colours[entry]));
        QCOMPARE(u16(ico, at + 6), quint16(bits[entry]));
        const quint32 offset = u32(ico, at + 12);
        QCOMPARE(u16(ico, offset + 14), quint16(bits[entry]));
        QCOMPARE(u32(ico, offset + 16), 0U); // uncompressed
    }

    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 2);
    QList<QImage> images;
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
            QCOMPARE(qAlpha(colour), qAlpha(mono));
            cyan = cyan || colour == qRgb(0, 255, 255);
            if (qAlpha(mono) != 0)
                QVERIFY(mono == qRgb(0, 0, 0) || mono == qRgb(255, 255, 255));
            if (colour == qRgb(0, 255, 255))
                QCOMPARE(mono, qRgb(0, 0, 0));
        }
    }
    QVERIFY(cyan);
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
        QCOMPARE(qAlpha(images.at(0).pixel(corner)), 0);

    // The desktop entry's PNG and the one compiled in are the icon's colour image.
    const QImage png(ResourceFolder + QStringLiteral("/pelwick.png"));
    QCOMPARE(png.convertToFormat(QImage::Format_ARGB32), images.at(0));
    QCOMPARE(readFile(QStringLiteral(":/resources/pelwick.png")),
        readFile(ResourceFolder + QStringLiteral("/pelwick.png")));
}

void tst_Resources::desktopEntry()
{
    QSettings entry(ResourceFolder + QStringLiteral("/pelwick.desktop"), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value("Type").toString(), QStringLiteral("Application"));
    QCOMPARE(entry.value("Name").toString(), QStringLiteral("Tarmicon MDI Text Editor"));
    // %F: file managers list the editor under "Open with" and pass the chosen files.
    QCOMPARE(entry.value("Exec").toString(), QStringLiteral("pelwick %F"));
    QCOMPARE(entry.value("Icon").toString(), QStringLiteral("pelwick"));
    QCOMPARE(entry.value("Terminal").toString(), QStringLiteral("false"));
    QVERIFY(readFile(ResourceFolder + QStringLiteral("/pelwick.desktop"))
                .contains("\nCategories=Utility;TextEditor;Qt;\n"));
    QVERIFY(readFile(ResourceFolder + QStringLiteral("/pelwick.desktop"))
                .contains("\nMimeType=text/plain;\n"));
}

void tst_Resources::installPutsFilesInTheStandardPlaces()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("The desktop entry is installed on freedesktop systems only");
#endif
    QTemporaryDir prefix;
    installInto(prefix.path());
    if (QTest::currentTestFailed())
        return;

    const QFileInfo program(prefix.filePath(QStringLiteral("bin/pelwick")));
    QVERIFY(program.isFile());
    QVERIFY(program.isExecutable());
    QCOMPARE(readFile(prefix.filePath(QStringLiteral("share/applications/pelwick.desktop"))),
        readFile(ResourceFolder + QStringLiteral("/pelwick.desktop")));
    QCOMPARE(
        readFile(prefix.filePath(QStringLiteral("share/icons/hicolor/32x32/apps/pelwick.png"))),
        readFile(ResourceFolder + QStringLiteral("/pelwick.png")));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString icon = QStringLiteral("share/icons/hicolor/%1x%1/apps/pelwick.png").arg(size);
        QCOMPARE(QImage(prefix.filePath(icon)).size(), QSize(size, size));
    }

    const QByteArray manual = readFile(prefix.filePath(QStringLiteral("share/man/man1/pelwick.1")));
    QVERIFY(manual.contains(
        "\n.TH PELWICK 1 \"December 2026\" \"pelwick " PELWICK_VERSION "\" \"User Commands\"\n"));
    const QByteArray metainfo = readFile(
        prefix.filePath(QStringLiteral("share/metainfo/example.tarmicon.pelwick.metainfo.xml")));
    QVERIFY(metainfo.contains("<release version=\"" PELWICK_VERSION "\""));
    QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">pelwick.desktop</launchable>"));
}

void tst_Resources::installedFilesPassTheirValidators_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry")
        << "desktop-file-validate" << QStringList {"share/applications/pelwick.desktop"};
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

    arguments.last() = prefix.filePath(arguments.last());
    QProcess check;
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
