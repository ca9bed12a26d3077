/*
 * Checks how a document stays tied to its file: changes on disk are noticed, reading and writing
 * set its path, caption and modified state, and its record in the slot table follows it. Message
 * boxes go to a handler set in init(), which keeps each prompt and answers Yes, so nothing waits
 * for a user and prompts can be counted. The folder is shared by the whole suite, so tests that
 * read a file write it first.
 */
#include "FileBytes.h"

#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/model/FileChanges.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/storage/FileChangePrompts.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What another program does to the file behind the document.
enum class Edit { Touch, SameBytes, SameSizeOtherBytes, Longer, RenamedOver, Delete };

// Sets the time to `seconds` from now. ReadWrite keeps the content, where WriteOnly alone would
// truncate it, but it also creates a file that is missing.
void setModifiedTime(const QString &path, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(
            QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime))
        qWarning("can't set the time of %s", qPrintable(path));
}

// Expects the file to hold "one\ntwo\n", 8 bytes. Cases that break out of the switch also get a
// later modification time; those that return do not.
void editElsewhere(const QString &path, Edit edit)
{
    switch (edit) {
    case Edit::Touch:
        break;
    case Edit::SameBytes:
        writeFile(path, "one\ntwo\n");
        break;
    case Edit::SameSizeOtherBytes:
        writeFile(path, "one\nTWO\n");
        break;
    case Edit::Longer:
        writeFile(path, "one\ntwo\nthree\n");
        break;
    case Edit::RenamedOver:
        writeFile(path + ".new", "ONE\ntwo\n");
        // QFile::rename does not replace an existing file, so the old one has to go first. The new
        // one also has 8 bytes, so its size gives nothing away.
        QFile::remove(path);
        QFile::rename(path + ".new", path);
        return;
    case Edit::Delete:
        QFile::remove(path);
        // Going on to set the time would create the file again, empty, and it would no longer
        // count as gone.
        return;
    }
    // The clock moves on, as it would on a file system that ticks more coarsely than this test.
    setModifiedTime(path, 10);
}

} // namespace

// The document record on its own: no frame, no document window, only a text box for its text.
class tst_Document : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void changesOnDiskAreSeenWithoutAWindow_data();
    void changesOnDiskAreSeenWithoutAWindow();
    void readingAndWritingNameTheDocument();
    void theSlotRecordFollowsTheDocument();

private:
    QTemporaryDir m_folder;
    QStringList m_messages;
};

// Runs before every test function and data row, so each starts with no messages counted.
void tst_Document::init()
{
    m_messages.clear();
    MessageBoxes::setHandler([this](const MessageBoxes::Request &request) {
        m_messages << request.prompt;
        return int(MessageBoxes::Yes);
    });
}

void tst_Document::cleanup()
{
    MessageBoxes::setHandler({});
}

// A newer time alone is no change: when the bytes are the same, the result must be None.
void tst_Document::changesOnDiskAreSeenWithoutAWindow_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<FileChanges::Change>("change");
    QTest::newRow("touched only") << Edit::Touch << FileChanges::Change::None;
    QTest::newRow("written again, same bytes") << Edit::SameBytes << FileChanges::Change::None;
    QTest::newRow("same size, other bytes")
        << Edit::SameSizeOtherBytes << FileChanges::Change::Changed;
    QTest::newRow("longer") << Edit::Longer << FileChanges::Change::Changed;
    QTest::newRow("renamed over it") << Edit::RenamedOver << FileChanges::Change::Changed;
    QTest::newRow("deleted") << Edit::Delete << FileChanges::Change::Gone;
}

void tst_Document::changesOnDiskAreSeenWithoutAWindow()
{
    QFETCH(Edit, edit);
    QFETCH(FileChanges::Change, change);
    const QString path = m_folder.filePath(QStringLiteral("notes.txt"));
    writeFile(path, "one\ntwo\n");
    Document document;
    TextBox text;
    QVERIFY(DocumentFiles::ReadDocument(document, &text, path));
    QCOMPARE(text.Text(), QStringLiteral("one\ntwo\n"));
    // Compared before the edit as well, so that a change found below can only come from the edit.
    QCOMPARE(FileChanges::Compare(document.diskState(), path), FileChanges::Change::None);

    editElsewhere(path, edit);
    QCOMPARE(FileChanges::Compare(document.diskState(), path), change);
    // Saving over a changed file asks first; over an unchanged or deleted one it asks nothing.
    QVERIFY(FileChangePrompts::MayOverwrite(document, path));
    // The handler answers Yes, so MayOverwrite is true whether it asked or not; only the number of
    // prompts tells the two apart.
    QCOMPARE(m_messages.size(), change == FileChanges::Change::Changed ? 1 : 0);
}

void tst_Document::readingAndWritingNameTheDocument()
{
    const QString path = m_folder.filePath(QStringLiteral("Mixed.txt"));
    writeFile(path, "a\r\nb\n");
    Document document;
    TextBox text;
    QSignalSpy captions(&document, &Document::captionChanged);
    QSignalSpy paths(&document, &Document::pathChanged);
    QSignalSpy modified(&document, &Document::modifiedChanged);
    document.setCaption(QStringLiteral("Untitled:2"));
    QVERIFY(document.isUntitled());
    document.setModified(true);

    QVERIFY(DocumentFiles::ReadDocument(document, &text, path));
    // The caption is the path in capitals, while path() keeps its case; the mixed-case file name
    // tells them apart.
    QCOMPARE(document.caption(), path.toUpper());
    QCOMPARE(document.path(), path);
    QVERIFY(!document.isUntitled());
    QVERIFY(!document.isModified());
    // One signal from setCaption above and one from the read. The modified state likewise changed
    // twice: set by hand, then cleared by the read.
    QCOMPARE(captions.size(), 2);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(modified.size(), 2);

    const QString other = m_folder.filePath(QStringLiteral("other.txt"));
    text.setSelText(QStringLiteral("x"));
    QVERIFY(DocumentFiles::WriteDocument(document, &text, other));
    // Each line gets its own ending back, \r\n for the first and \n for the second, though the
    // text box holds only \n.
    QCOMPARE(readFile(other), QByteArray("xa\r\nb\n"));
    QCOMPARE(document.path(), other);
    QCOMPARE(paths.size(), 2);
    QCOMPARE(paths.last().first().toString(), other);

    // A file that can't be read leaves the document as it was.
    QVERIFY(!DocumentFiles::ReadDocument(document, &text, m_folder.filePath("missing.txt")));
    QCOMPARE(document.path(), other);
    QCOMPARE(text.Text(), QStringLiteral("xa\nb\n"));
    // The one message comes from the failed read; the read and the write that succeeded showed
    // none.
    QCOMPARE(m_messages.size(), 1);
}

void tst_Document::theSlotRecordFollowsTheDocument()
{
    SetUpDocumentTable();
    const int slot = AllocateSlot();
    Document &document = DocStates[slot].document();
    QSignalSpy modified(&document, &Document::modifiedChanged);
    // Assigning to the record's field must reach the document and emit its signal, just as
    // setModified() below must show in the field.
    DocStates[slot].Modified = true;
    QVERIFY(document.isModified());
    QCOMPARE(modified.size(), 1);
    document.setModified(false);
    QVERIFY(!DocStates[slot].Modified);
    // Growing the table moves the records; each keeps its own document.
    for (int i = 0; i < 20; ++i)
        AllocateSlot();
    // Addresses are compared, so a document copied to a new place as the table grows would fail
    // here, and `document` and the spy would no longer refer to the slot's own.
    QCOMPARE(&DocStates[slot].document(), &document);
    QVERIFY(&DocStates[slot + 1].document() != &document);
}

QTEST_MAIN(tst_Document)
#include "tst_document.moc"
