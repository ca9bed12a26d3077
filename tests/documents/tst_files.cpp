/*
 * Tests how the MDI program opens text files into windows and writes them back, down to the exact
 * bytes on disk. A typical test starts the shared ProgramFixture, writes a file into its temporary
 * folder, opens it through loaded(), edits the text box and saves with
 * DocumentFiles::WriteDocument. It then checks the file's bytes, the caption, the Modified flag in
 * DocStates and the messages shown. Answers to message boxes must be queued before the call that
 * brings them up. cleanup() ends the program after each test or data row, so every test that uses
 * a window calls program.start() itself.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"
#include "UnreadableFile.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Screen.h"
#include "platform/text/TextBox.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>
#include <QTextDocument>

#include <cerrno>
#include <system_error>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Gives the C library's text for an errno value, so the expected messages follow the machine the
// tests run on instead of being spelled out here.
QString systemError(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

#ifdef Q_OS_WIN
// A Windows error code's text as Qt reports it: the system's message without its line break.
QString windowsError(DWORD code)
{
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, which is why the call below gets the address of the pointer cast to a string pointer.
    // The caller owns that memory and frees it with LocalFree.
    wchar_t *buffer = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = QString::fromWCharArray(buffer);
    LocalFree(buffer);
    // System messages end with CR LF. It has to go because callers append their own '\n' and the
    // file's path when they build the expected prompt.
    if (text.endsWith("\r\n"))
        text.chop(2);
    return text;
}
#endif

// Opens a file and returns its window, or null if the load was refused. After a refusal the window
// that was active before is still the active one, so the path is compared as well; callers must
// check the result before using it. The comparison is exact, so pass the path in the same spelling
// the document is to keep.
frmNotePad *loaded(ProgramFixture &program, const QString &path)
{
    LoadDocument(path);
    frmNotePad *document = program.activeDocument();
    if (!document || document->document().path() != path)
        return nullptr;
    return document;
}

// A file past the size the text box takes in steps: numbered lines, every few a long one shown
// in pieces (with spaces to cut at, or none) if `longLines`, ending with one of `breaks` in turn.
QByteArray bigFile(const QList<QByteArray> &breaks, bool longLines = true)
{
    QByteArray bytes;
    // Stops at the first line that brings the size to three times the threshold or more, so the
    // result always passes the limit for loading in steps. Each line gets its break before the
    // size is tested again, so the file ends with a break and a save has none to add.
    for (int line = 0; bytes.size() < 3 * TextBox::LoadInStepsAbove; ++line) {
        if (longLines && line % 37 == 0)
            bytes += QByteArray(line % 2 ? "word " : "words", 5).repeated(TextBox::MaxBlockLength);
        else
            bytes += "line " + QByteArray::number(line);
        bytes += breaks.at(line % breaks.size());
    }
    return bytes;
}

// Counts the MDI child windows, so a test can compare the number before and after a load that
// should open none.
int openWindowCount(const ProgramFixture &program)
{
    return int(program.frame()->workspace()->subWindowList().size());
}

// False on every system but Linux, which also keeps FullDisk from trying to mount anything there.
bool isSuperuser()
{
#ifdef Q_OS_LINUX
    return geteuid() == 0;
#else
    return false;
#endif
}

// A tmpfs this small fills up at once. Only the superuser may mount one.
class FullDisk
{
public:
    // Creates the mount point first, since mount needs an existing folder. The superuser test
    // comes first in the condition, so mount isn't run at all for an ordinary user. A failure
    // leaves m_mounted false instead of failing the test, and the caller must ask isMounted()
    // before relying on the small disk.
    explicit FullDisk(const QString &folder)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        if (!isSuperuser()
            || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder}) != 0)
            return;
        m_mounted = true;
    }
    // Unmounts only what the constructor mounted. A local FullDisk is destroyed when its test
    // function returns, also after a skip or a failed check, which is before cleanup() ends the
    // program.
    ~FullDisk()
    {
        if (m_mounted)
            QProcess::execute("umount", {m_folder});
    }
    bool isMounted() const { return m_mounted; }

    // Writes a filler file until the disk has no room left.
    void fill()
    {
        // The filler stays on the disk after this returns, as it is what takes up the room; the
        // test expects to find it in the folder's listing.
        QFile filler(m_folder + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray chunk(1024, 'f');
        // The flush pushes each chunk through to the system. Without it a write would succeed into
        // QFile's own buffer and the full disk would show up only later. The loop ends at the
        // first chunk that can't be written or flushed.
        while (filler.write(chunk) == chunk.size() && filler.flush()) { }
    }

private:
    QString m_folder;
    // Set only after mount has succeeded, and the only thing the destructor goes by.
    bool m_mounted = false;
};

} // namespace

// Qt Test runs each private slot as a test, except cleanup(), and takes the rows for a test from
// the slot with the same name plus "_data". One object serves all the tests, so whatever they
// leave in the program member has to be undone in cleanup().
class tst_Files : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void loadCaptionsWithTheUpperCasedPath_data();
    void loadCaptionsWithTheUpperCasedPath();
    void loadEmptyFileGivesAnEmptyDocument();
    void loadRefusesWhatItCantRead_data();
    void loadRefusesWhatItCantRead();
    void sameFileTwiceOpensTwoWindows();
    void writeAbcWritesFiveBytes();
    void writeFailureKeepsFileAndDocument_data();
    void writeFailureKeepsFileAndDocument();
    void fullDiskKeepsTheOldFile();
    void savedUnchangedFileIsByteIdentical_data();
    void savedUnchangedFileIsByteIdentical();
    void editsKeepEachLineBreak_data();
    void editsKeepEachLineBreak();
    void newDocumentTypesTheNativeBreak();
    void typingInAUtf16FileKeepsItsEncoding_data();
    void typingInAUtf16FileKeepsItsEncoding();
    void textTheCodePageCantHoldIsWrittenAsUtf8();
    void noBreakSpaceSurvives();
    void saveKeepsWindowsAttributesAndStreams();
    void fileHeldOpenIsReportedInWindowsWords();

private:
    ProgramFixture program;
};

// Runs after each test function and each data row, even when the test failed or was skipped. So
// program.end() is also called when the test was skipped before program.start(). The checks catch
// a window left on screen or a busy pointer never put back, and blame the row that left it.
void tst_Files::cleanup()
{
    program.end();
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
    QVERIFY(!Screen::BusyPointer::isShowing());
}

void tst_Files::loadCaptionsWithTheUpperCasedPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Note.txt") << "Note.txt"
                              << "NOTE.TXT";
    // Where ':' and '\\' are ordinary characters in a file name, the whole string names one file
    // inside the temporary folder. The caption must then upper-case it without treating it as a
    // path of its own.
    QTest::newRow("Windows path as a name") << "c:\\docs\\Note.txt"
                                            << "C:\\DOCS\\NOTE.TXT";
    // Upper-casing has to reach past ASCII: U+00E9 becomes U+00C9.
    QTest::newRow("accented letters") << "r\u00e9sum\u00e9.txt"
                                      << "R\u00c9SUM\u00c9.TXT";
}

void tst_Files::loadCaptionsWithTheUpperCasedPath()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
#ifdef Q_OS_WIN
    if (name.contains(':'))
        QSKIP("A Windows file name can't hold ':' or '\\'");
#endif

    program.start();
    const QString path = program.tempPath(name);
    writeFile(path, "text\r\n");
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QCOMPARE(document->Caption(), program.tempFolder().toUpper() + '/' + caption);
    QCOMPARE(document->windowTitle(), document->Caption());
    // The file's CR LF is a single '\n' in the text box. The kind of each break is remembered
    // apart from the text, which is what the saving tests below depend on.
    QCOMPARE(document->Text1->Text(), QStringLiteral("text\n"));
    // The document the program starts with has slot 1, so the first file opened gets slot 2.
    QCOMPARE(document->slot(), 2);
    QVERIFY(!DocStates[2].Modified);
    QVERIFY(program.messages.isEmpty());
}

// A file of no bytes is opened like any other: it gets a window, a caption and an unmodified
// state, and no message.
void tst_Files::loadEmptyFileGivesAnEmptyDocument()
{
    program.start();
    const QString path = program.tempPath("empty.txt");
    writeFile(path, {});
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QVERIFY(document->Text1->Text().isEmpty());
    QCOMPARE(document->Caption(), path.toUpper());
    QVERIFY(!DocStates[document->slot()].Modified);
}

void tst_Files::loadRefusesWhatItCantRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing.txt"
                                  << "There is no such file.";
    // A folder exists but can't be opened as a document, so it has a reason of its own, apart from
    // the one for a missing file.
    QTest::newRow("directory") << "folder"
                               << "It is a folder, not a file.";
    // Refused for the superuser too, whom the system would let read it. Windows, where the file
    // is held open instead, tells why in its own words.
    QTest::newRow("no read permission") << "secret.txt"
                                        << "";
}

void tst_Files::loadRefusesWhatItCantRead()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    program.start();
    QDir(program.tempFolder()).mkdir("folder");
    writeFile(program.tempPath("secret.txt"), "secret");
    // Keeps the file unreadable for as long as this object lives, so it must stay in scope until
    // the load below is over. It is set up for every row, though only the "secret.txt" row opens
    // that file.
    const UnreadableFile secret(program.tempPath("secret.txt"));
    const int windows = openWindowCount(program);
    const QString path = program.tempPath(name);

    // The message comes up inside LoadDocument, so its answer has to be waiting before the call.
    program.messageAnswers << MessageBoxes::Ok;
    LoadDocument(path);
    QCOMPARE(program.messages.size(), 1);
    const QString prompt = program.messages[0].prompt;
#ifdef Q_OS_WIN
    // An empty reason means that the text isn't fixed. On Windows such a row only needs something
    // after the first line, and the else takes the QCOMPARE below the #endif as its body.
    // Elsewhere that QCOMPARE runs for every row, and an empty reason then means a prompt of one
    // line.
    if (reason.isEmpty())
        QVERIFY2(!prompt.section('\n', 1).isEmpty(), qPrintable(prompt));
    else
#endif
        QCOMPARE(prompt, "Can't open file: " + path + (reason.isEmpty() ? "" : "\n" + reason));
    // Checked for every row, as on Windows the row without a fixed reason has had no check of its
    // path so far.
    QCOMPARE(prompt.section('\n', 0, 0), "Can't open file: " + path);
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkOnly));
    QCOMPARE(program.messages[0].title, QStringLiteral("MDI"));
    // The table still ends at the starting document's slot 1, so a refused load leaves no slot
    // taken, just as it leaves no window open.
    QCOMPARE(DocumentTableBound(), 1);
    QCOMPARE(openWindowCount(program), windows);
    QVERIFY(!Screen::BusyPointer::isShowing());
}

// Opening a file that is already open makes a second, independent document. The path is the same
// for both, so loaded() alone couldn't tell a new window from the first one; the comparison of the
// pointers does. Text and Modified flag belong to each window's slot.
void tst_Files::sameFileTwiceOpensTwoWindows()
{
    program.start();
    const QString path = program.tempPath("twice.txt");
    writeFile(path, "same\n");
    frmNotePad *first = loaded(program, path);
    frmNotePad *second = loaded(program, path);
    QVERIFY(first && second && first != second);
    QTest::keyClicks(second->Text1, "x");
    QCOMPARE(first->Text1->Text(), QStringLiteral("same\n"));
    QVERIFY(!DocStates[first->slot()].Modified);
    QVERIFY(DocStates[second->slot()].Modified);
}

// Saves the untitled starting document under a name. The file holds the three letters plus
// NativeBreak, as a text without a final break gets one when written: five bytes where that break
// is two bytes long. A successful save also gives the document its path and caption and clears
// Modified.
void tst_Files::writeAbcWritesFiveBytes()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QTest::keyClicks(document->Text1, "abc");
    const QString path = program.tempPath("abc.txt");
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QCOMPARE(readFile(path), "abc" + NativeBreak);
    QCOMPARE(document->Caption(), path.toUpper());
    QCOMPARE(document->document().path(), path);
    QVERIFY(!DocStates[1].Modified);
    QVERIFY(program.messages.isEmpty());
    QVERIFY(!Screen::BusyPointer::isShowing());

    // Saving again leaves the file as it was: the text already ends with its line break.
    QTest::keyClick(document->Text1, Qt::Key_Return);
    // Now the break at the end comes from the typed Enter instead of from the save, yet the bytes
    // are the same. The second call shows that repeated saves don't pile up breaks.
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QCOMPARE(readFile(path), "abc" + NativeBreak);
}

// Each row names a target that can't be written and the system's text expected for it. The target
// is a different file from the one loaded, so the test can tell whether a failed save moved the
// document over to it.
void tst_Files::writeFailureKeepsFileAndDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    // Refused for the superuser too, whom QSaveFile would let replace the file.
    QTest::newRow("read-only file") << "readonly.txt" << systemError(EACCES);
#ifdef Q_OS_WIN
    QTest::newRow("missing folder") << "missing/new.txt" << windowsError(ERROR_PATH_NOT_FOUND);
#else
    QTest::newRow("missing folder") << "missing/new.txt" << systemError(ENOENT);
#endif
#ifdef Q_OS_WIN
    // Windows opens no folder as a file, so Qt says what it is before the system is asked.
    QTest::newRow("directory") << "folder"
                               << "Filename refers to a directory";
#else
    QTest::newRow("directory") << "folder" << systemError(EISDIR);
#endif
}

void tst_Files::writeFailureKeepsFileAndDocument()
{
    QFETCH(QString, name);
    QFETCH(QString, error);

    program.start();
    const QString old = program.tempPath("old.txt");
    writeFile(old, "old\r\n");
    QDir(program.tempFolder()).mkdir("folder");
    const QString target = program.tempPath(name);
    // The file must be written before its permissions are cut down to reading, or the setup itself
    // would be refused.
    if (name == "readonly.txt") {
        writeFile(target, "kept\r\n");
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const QByteArray before = readFile(target);
    frmNotePad *document = loaded(program, old);
    QVERIFY(document);
    QTest::keyClicks(document->Text1, "new ");
    // Listed just before the save and compared after it, so a temporary file left behind by the
    // failed save shows up. Hidden files are included because such a leftover could have a name
    // starting with a dot.
    const QStringList files = QDir(program.tempFolder()).entryList(QDir::Files | QDir::Hidden);

    program.messageAnswers << MessageBoxes::Ok;
    QVERIFY(!DocumentFiles::WriteDocument(document->document(), document->Text1, target));
    QCOMPARE(program.messages.size(), 1);
    // The system's text first, then the file it was saving, on a line of its own.
    QCOMPARE(program.messages[0].prompt, error + '\n' + QDir::toNativeSeparators(target));
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkExclamation));
    QCOMPARE(program.messages[0].title, QStringLiteral("MDI"));
    QCOMPARE(readFile(target), before);
    // A failed save must leave the document tied to its old file and still marked as modified, so
    // that the user's typing isn't taken for saved.
    QCOMPARE(document->Caption(), old.toUpper());
    QCOMPARE(document->document().path(), old);
    QVERIFY(DocStates[document->slot()].Modified);
    QVERIFY(!Screen::BusyPointer::isShowing());
    QCOMPARE(QDir(program.tempFolder()).entryList(QDir::Files | QDir::Hidden), files);
}

// Checks that a save that runs out of room leaves the old content in place. It needs a Linux
// superuser to mount the small disk and is skipped otherwise.
void tst_Files::fullDiskKeepsTheOldFile()
{
#ifndef Q_OS_LINUX
    QSKIP("A full disk is made from a small Linux tmpfs");
#endif
    const FullDisk disk(program.tempPath("disk"));
    if (!disk.isMounted())
        QSKIP("a small tmpfs needs the superuser");
    program.start();
    // The old file goes onto the disk before fill() takes the remaining room; afterwards there
    // would be none for it.
    const QString path = program.tempPath("disk/old.txt");
    writeFile(path, "old\r\n");
    const_cast<FullDisk &>(disk).fill();
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    // 100000 characters are more than the whole 64 KiB disk could hold, so the save can't succeed
    // even if some room were left.
    document->Text1->setText(QString(100000, QLatin1Char('x')));

    program.messageAnswers << MessageBoxes::Ok;
    QVERIFY(!DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt, systemError(ENOSPC) + '\n' + path);
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkExclamation));
    QCOMPARE(readFile(path), QByteArray("old\r\n"));
    QVERIFY(DocStates[document->slot()].Modified);
    // Only the filler and the old file remain, so the partly written new content has been removed.
    // QDir sorts by name, which fixes the order compared here.
    QCOMPARE(QDir(program.tempPath("disk")).entryList(QDir::Files | QDir::Hidden),
        (QStringList {"filler", "old.txt"}));
}

// Each row gives a file's bytes and what saving it unedited must write. The two are the same
// except where the file has no final break: then one is added, of the kind the file used first, or
// NativeBreak if it has no break at all.
void tst_Files::savedUnchangedFileIsByteIdentical_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("mixed breaks") << QByteArray("1\n2\r\n3\r4\n\r\n")
                                  << QByteArray("1\n2\r\n3\r4\n\r\n");
    // The first break is a CR and the last a LF, so the added CR shows that the first kind counts
    // and not the nearest one.
    QTest::newRow("no final break gets the first kind")
        << QByteArray("1\r2\n3") << QByteArray("1\r2\n3\r");
    QTest::newRow("code page text")
        << QByteArray("caf\xE9\x80\x81\n") << QByteArray("caf\xE9\x80\x81\n");
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBFx\n") << QByteArray("\xEF\xBB\xBFx\n");
    // The length is given because a QByteArray made from a plain literal would stop at the NUL
    // after the first letter.
    QTest::newRow("NUL and control bytes")
        << QByteArray("a\0b\x01\x1B\x0C\r\n", 8) << QByteArray("a\0b\x01\x1B\x0C\r\n", 8);
    // The bytes are U+2029, U+FDD0 and U+FDD1, which Qt's text documents use as marks for
    // paragraphs and frames. They must come back as characters of the file and not as line breaks.
    // The literal is split before "b" because a hex escape would swallow it as another digit.
    QTest::newRow("characters the text box breaks at") << QByteArray("a\xE2\x80\xA9"
                                                                     "b\xEF\xB7\x90\xEF\xB7\x91\n")
                                                       << QByteArray("a\xE2\x80\xA9"
                                                                     "b\xEF\xB7\x90\xEF\xB7\x91\n");
    QTest::newRow("empty file gets one break") << QByteArray() << NativeBreak;
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFEx\0\r\0\n\0", 8)
                               << QByteArray("\xFF\xFEx\0\r\0\n\0", 8);
    // The mark and three characters make 8 bytes. The added LF must be two bytes, 00 0A, giving
    // 10; a single 0A would break the file's pairs.
    QTest::newRow("UTF-16 BE, its last break in UTF-16 too")
        << QByteArray("\xFE\xFF\0a\0\n\0b", 8) << QByteArray("\xFE\xFF\0a\0\n\0b\0\n", 10);
    // The UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE mark FF FE, so this row also shows
    // that the longer one is recognised. The file has no break of its own and gets NativeBreak,
    // encoded at four bytes a character.
    QTest::newRow("UTF-32 LE, its last break in UTF-32 too") << QByteArray("\xFF\xFE\0\0x\0\0\0", 8)
                                                             << QByteArray("\xFF\xFE\0\0x\0\0\0", 8)
            + QStringEncoder(QStringConverter::Utf32LE).encode(QString::fromLatin1(NativeBreak));
    // Two runs of 2500 letters with a single space between them. The places where the text box
    // cuts a long line for display must not turn into breaks in the file.
    const QByteArray longLine = QByteArray(2500, 'x') + ' ' + QByteArray(2500, 'y');
    QTest::newRow("long lines shown in pieces") << "a\n" + longLine + "\r" + longLine + "\r\n"
                                                << "a\n" + longLine + "\r" + longLine + "\r\n";
    const QByteArray big = bigFile({"\r\n", "\n", "\r"});
    QTest::newRow("big file of mixed breaks, taken in steps") << big << big;
    // Five breaks in turn with no long lines, so two LF come in a row and the kind changes at
    // uneven distances.
    const QByteArray bigShort = bigFile({"\r\n", "\n", "\n", "\r", "\n"}, false);
    QTest::newRow("big file of mixed breaks and short lines, taken in steps")
        << bigShort << bigShort;
    const QByteArray bigLf = bigFile({"\n"});
    QTest::newRow("big file of one kind of break, taken in steps") << bigLf << bigLf;
}

// Saves twice: the second save starts from the state the first one left and must write the same
// bytes, so a break added at the end isn't added again.
void tst_Files::savedUnchangedFileIsByteIdentical()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, written);

    program.start();
    const QString path = program.tempPath("file.txt");
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QCOMPARE(readFile(path), written);
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QCOMPARE(readFile(path), written);
    // Compared with the breaks in the written bytes and not the loaded ones, because a break added
    // by the save can change whether the file mixes kinds.
    QCOMPARE(document->document().hasMixedLineBreaks(),
        TextFile::mixesLineBreaks(TextFile::decode(written).breaks));
}

// Positions count characters in the text box, where every break is one '\n' whatever it is in the
// file. Equal from and to mean a bare caret, otherwise the range between them is selected. New
// breaks take the file's first kind, CR LF in most rows, while breaks that aren't touched keep
// their own.
void tst_Files::editsKeepEachLineBreak_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    // In the text box: "one\ntwo\nthree\nfour\n"; "two" starts at 4, "three" at 8, "four" at 14.
    const QByteArray mixed("one\r\ntwo\nthree\rfour\n");
    QTest::newRow("typing inside a line")
        << mixed << "type" << 5 << 5 << "X" << QByteArray("one\r\ntXwo\nthree\rfour\n");
    QTest::newRow("typing at the start of a line after a break of another kind")
        << mixed << "type" << 8 << 8 << "X\nY" << QByteArray("one\r\ntwo\nX\r\nYthree\rfour\n");
    QTest::newRow("Enter takes the first kind")
        << mixed << "enter" << 7 << 7 << "" << QByteArray("one\r\ntwo\r\n\nthree\rfour\n");
    QTest::newRow("Enter splits a line after a break of another kind")
        << mixed << "enter" << 10 << 10 << "" << QByteArray("one\r\ntwo\nth\r\nree\rfour\n");
    // Backspace at 8, the start of "three", removes the LF after "two". The joined line ends with
    // the CR that followed "three", so each remaining break stays where it was.
    QTest::newRow("joining keeps the break before")
        << mixed << "backspace" << 8 << 8 << "" << QByteArray("one\r\ntwothree\rfour\n");
    QTest::newRow("joining removes a lone CR")
        << mixed << "backspace" << 14 << 14 << "" << QByteArray("one\r\ntwo\nthreefour\n");
    // The selection from 5 to 10 runs from after the "t" of "two" to after the "th" of "three".
    // Removing "wo", the LF and "th" leaves "tree" with the CR behind it.
    QTest::newRow("deleting across a break")
        << mixed << "backspace" << 5 << 10 << "" << QByteArray("one\r\ntree\rfour\n");
    QTest::newRow("pasted lines take the first kind")
        << mixed << "paste" << 5 << 5 << "a\nb" << QByteArray("one\r\nta\r\nbwo\nthree\rfour\n");
    QTest::newRow("inserted lines take the first kind")
        << mixed << "insert" << 10 << 10 << "a\nb" << QByteArray("one\r\ntwo\ntha\r\nbree\rfour\n");
    // Qt's own insertion copies the line's format to the lines it adds.
    QTest::newRow("lines inserted by Qt take the first kind")
        << mixed << "Qt insert" << 10 << 10 << "a\nb"
        << QByteArray("one\r\ntwo\ntha\r\nbree\rfour\n");
    QTest::newRow("Enter over lines takes the first kind")
        << mixed << "enter" << 5 << 10 << "" << QByteArray("one\r\nt\r\nree\rfour\n");
    // Enter at 10 splits "three" into "th" and "ree" with a CR LF. The caret then goes to 8, the
    // start of "th", and Backspace removes the LF before it; the new CR LF must survive the join.
    QTest::newRow("Enter, then joining the first part up")
        << mixed << "enter, join up" << 10 << 10 << "" << QByteArray("one\r\ntwoth\r\nree\rfour\n");
    const QByteArray longLine = "a\n" + QByteArray(3000, 'x') + "\rb\n";
    // The long line starts at 2, so position 1500 lies after 1498 of its letters and 1502 follow.
    // The first kind here is LF, so Enter adds LF even though the line itself ends with CR.
    QTest::newRow("Enter inside a line shown in pieces")
        << longLine << "enter" << 1500 << 1500 << ""
        << "a\n" + QByteArray(1498, 'x') + "\n" + QByteArray(1502, 'x') + "\rb\n";
    // The long line fills positions 2 to 3001 and its break is at 3002, so 3003 is the start of
    // "b" and Backspace there removes the CR.
    QTest::newRow("joining a line shown in pieces") << longLine << "backspace" << 3003 << 3003 << ""
                                                    << "a\n" + QByteArray(3000, 'x') + "b\n";
    // Undo must bring back the CR as a CR, not only a break at that place, so the file ends up as
    // it was loaded.
    QTest::newRow("undo brings a joined break back")
        << mixed << "join and undo" << 14 << 14 << "" << mixed;
    // The box holds "a\nb\n", so Backspace at 4 removes the final CR. The save then adds the first
    // kind, CR LF, instead of the kind that was removed.
    QTest::newRow("removing the final break adds one of the first kind")
        << QByteArray("a\r\nb\r") << "backspace" << 4 << 4 << "" << QByteArray("a\r\nb\r\n");
    // The only CR LF left is the one added at the end: the file still mixes breaks.
    QTest::newRow("an added final break of another kind makes the breaks mixed")
        << QByteArray("x\r\ny\nz") << "backspace" << 2 << 2 << "" << QByteArray("xy\nz\r\n");
    QTest::newRow("an added final break of another kind makes the breaks mixed, in a code page")
        << QByteArray("x\r\ny\nz\xE9") << "backspace" << 2 << 2 << ""
        << QByteArray("xy\nz\xE9\r\n");
    QTest::newRow("Enter in an LF file types LF")
        << QByteArray("x\ny\n") << "enter" << 1 << 1 << "" << QByteArray("x\n\ny\n");
}

// Loads the row's bytes, makes the one named edit at the given place, saves and compares the
// bytes. The edits go through different ways into the text box, namely keys, the clipboard,
// setSelText and Qt's own insertion, as each must give new breaks the right kind.
void tst_Files::editsKeepEachLineBreak()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, edit);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);

    program.start();
    const QString path = program.tempPath("mixed.txt");
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    TextBox *box = document->Text1;
    box->setFocus();
    box->setSelStart(from);
    box->setSelLength(to - from);
    if (edit == "type") {
        // A '\n' in the text is typed as the Return key, so "X\nY" becomes X, Return, Y.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines.at(i));
        }
    } else if (edit == "enter") {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (edit == "backspace") {
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (edit == "paste") {
        QGuiApplication::clipboard()->setText(text);
        box->paste();
    } else if (edit == "insert") {
        box->setSelText(text);
    } else if (edit == "Qt insert") {
        box->insertPlainText(text);
    } else if (edit == "enter, join up") {
        QTest::keyClick(box, Qt::Key_Return);
        box->setSelStart(8);
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (edit == "join and undo") {
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    } else {
        // A misspelt edit name fails the row here; otherwise it would go on to save a text that
        // nobody had edited.
        QFAIL(qPrintable(QStringLiteral("no edit named \"%1\"").arg(edit)));
    }
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QCOMPARE(readFile(path), written);
    QCOMPARE(document->document().hasMixedLineBreaks(),
        TextFile::mixesLineBreaks(TextFile::decode(written).breaks));
}

// A document that wasn't loaded from a file has no first kind of break to follow, so both the
// typed break and the one added at the end are NativeBreak.
void tst_Files::newDocumentTypesTheNativeBreak()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QTest::keyClicks(document->Text1, "ab");
    QTest::keyClick(document->Text1, Qt::Key_Return);
    QTest::keyClicks(document->Text1, "c");
    const QString path = program.tempPath("new.txt");
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QCOMPARE(readFile(path), "ab" + NativeBreak + "c" + NativeBreak);
}

void tst_Files::typingInAUtf16FileKeepsItsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("written");
    // U+03A9 is stored as A9 03 in little-endian order. The 8 bytes grow by 2 for the letter and 4
    // for a CR LF, giving 14. The big-endian row has LF breaks, so it grows by 2 and 2, from 6 to
    // 10.
    QTest::newRow("little-endian") << QByteArray("\xFF\xFEz\0\r\0\n\0", 8)
                                   << QByteArray("\xFF\xFE\xA9\x03\r\0\n\0z\0\r\0\n\0", 14);
    QTest::newRow("big-endian") << QByteArray("\xFE\xFF\0z\0\n", 6)
                                << QByteArray("\xFE\xFF\x03\xA9\0\n\0z\0\n", 10);
}

void tst_Files::typingInAUtf16FileKeepsItsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, written);

    program.start();
    const QString path = program.tempPath("wide.txt");
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QVERIFY(focusText(document));
    // A key that types omega, as a Greek keyboard does.
    QTest::sendKeyEvent(
        QTest::Click, document->Text1, Qt::Key_unknown, QString(QChar(0x3A9)), Qt::NoModifier);
    QTest::keyClick(document->Text1, Qt::Key_Return);
    // Saves through the menu's action, so the way from the menu to the file is covered too. The
    // other tests call WriteDocument directly.
    document->mnuFSave->trigger();
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(readFile(path), written);
}

void tst_Files::textTheCodePageCantHoldIsWrittenAsUtf8()
{
    program.start();
    const QString path = program.tempPath("cafe.txt");
    // A lone E9 before a line break isn't valid UTF-8, so the file is taken as Windows-1252, where
    // it is an e with an acute accent.
    writeFile(path, "caf\xE9\n");
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QCOMPARE(document->document().format().encoding, TextFile::Encoding::Windows1252);
    document->Text1->setSelText(QString(QChar(0x3A9)));
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    // Windows-1252 has no omega, so the whole text changes encoding and not just the new letter:
    // the omega is written as CE A9 and the accented letter goes from E9 to C3 A9. No byte-order
    // mark is added. The literal is split because "caf" would be read as more hex digits.
    QCOMPARE(readFile(path),
        QByteArray("\xCE\xA9"
                   "caf\xC3\xA9\n"));
    QCOMPARE(document->document().format().encoding, TextFile::Encoding::Utf8);
}

// Qt's plain-text functions turn U+00A0 into an ordinary space, so a save built on them alone
// would write 20 where the file had C2 A0. The typed letter makes sure that this holds for an
// edited line as well.
void tst_Files::noBreakSpaceSurvives()
{
    program.start();
    const QString path = program.tempPath("nbsp.txt");
    writeFile(path,
        "a\xC2\xA0"
        "b\r\n");
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QTest::keyClicks(document->Text1, "x");
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QCOMPARE(readFile(path),
        QByteArray("xa\xC2\xA0"
                   "b\r\n"));
}

// Hidden and system stay, and so does an alternate data stream, as Windows' own programs keep
// them.
void tst_Files::saveKeepsWindowsAttributesAndStreams()
{
#ifndef Q_OS_WIN
    QSKIP("Attributes and data streams are Windows'");
#else
    program.start();
    const QString path = QDir::toNativeSeparators(program.tempPath("hidden.txt"));
    writeFile(path, "old\r\n");
    // Returns a pointer into the string passed in, so that string must outlive the call that uses
    // it; the callers pass named variables.
    const auto wide
        = [](const QString &text) { return reinterpret_cast<const wchar_t *>(text.utf16()); };
    // A colon and a name after the path address a second data stream of the same file.
    const QString stream = path + ":note";
    // The stream is made before the file is marked hidden and system, because Windows refuses
    // CREATE_ALWAYS with plain attributes on a file that has them.
    const HANDLE note = CreateFileW(
        wide(stream), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Not every file system has such streams. Without them the stream checks are left out and the
    // attributes are still tested.
    const bool hasStreams = note != INVALID_HANDLE_VALUE;
    if (hasStreams) {
        DWORD written = 0;
        WriteFile(note, "kept", 4, &written, nullptr);
        CloseHandle(note);
    }
    QVERIFY(SetFileAttributesW(
        wide(path), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QTest::keyClicks(document->Text1, "new ");

    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QCOMPARE(readFile(path), QByteArray("new old\r\n"));
    const DWORD attributes = GetFileAttributesW(wide(path));
    QVERIFY(attributes & FILE_ATTRIBUTE_HIDDEN);
    QVERIFY(attributes & FILE_ATTRIBUTE_SYSTEM);
    if (hasStreams)
        QCOMPARE(readFile(stream), QByteArray("kept"));
    QVERIFY(SetFileAttributesW(wide(path), FILE_ATTRIBUTE_NORMAL));
#endif
}

// A file another program holds open without sharing: Windows' own text, the file kept.
void tst_Files::fileHeldOpenIsReportedInWindowsWords()
{
#ifndef Q_OS_WIN
    QSKIP("Files held open against writing are Windows'");
#else
    program.start();
    const QString path = QDir::toNativeSeparators(program.tempPath("held.txt"));
    writeFile(path, "old\r\n");
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QTest::keyClicks(document->Text1, "new ");
    // Opened only after the document has been loaded. Sharing is limited to reading, so others
    // can't write, replace or delete the file while this handle is open.
    const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ,
        FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);

    program.messageAnswers << MessageBoxes::Ok;
    // The result is kept in a variable so that the handle can be closed before any check. A failed
    // QVERIFY returns at once and would leave the file held open.
    const bool saved = DocumentFiles::WriteDocument(document->document(), document->Text1, path);
    CloseHandle(held);
    QVERIFY(!saved);
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt, windowsError(ERROR_SHARING_VIOLATION) + '\n' + path);
    QCOMPARE(readFile(path), QByteArray("old\r\n"));
    QVERIFY(DocStates[document->slot()].Modified);
#endif
}

// Generates main() with the application object that the windows need. The .moc file is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_Files)
#include "tst_files.moc"
