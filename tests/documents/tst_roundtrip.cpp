#include "GeneratedFiles.h"
#include "LegacySamples.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/codec/LegacyEncodings.h"
#include "documents/model/Document.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/LinePieces.h"
#include "platform/text/TextBox.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The text positions where the text box shows a long line in pieces, and where lines start.
struct Starts
{
    QList<int> pieces;
    QList<int> lines;
};

Starts startsIn(TextBox *box)
{
    Starts starts;
    int position = 0;
    for (QTextBlock block = box->wholeDocument()->begin(); block.isValid(); block = block.next()) {
        if (block != box->document()->begin()) {
            if (LinePieces::startsInsideLine(block)) {
                starts.pieces << position;
            } else {
                ++position;
                starts.lines << position;
            }
        }
        position += block.length() - 1;
    }
    return starts;
}

// An edit where the text box's blocks are not the file's lines: at the start of a piece of a long
// line, or one that brings two line breaks together (a lone CR followed by an LF).
void editAtABreak(TextBox *box, GeneratedFiles &random)
{
    const Starts starts = startsIn(box);
    const bool piece = !starts.pieces.isEmpty() && random.bounded(2) == 0;
    const QList<int> &at = piece ? starts.pieces : starts.lines;
    if (at.isEmpty())
        return;
    const qsizetype i = random.bounded(int(at.size()));
    box->setSelStart(at.at(i));
    switch (random.bounded(3)) {
    case 0:
        QTest::keyClick(box, Qt::Key_Backspace);
        break;
    case 1:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    default:
        // Empties the line, so the breaks before and after it meet.
        if (!piece && i + 1 < at.size()) {
            box->setSelLength(at.at(i + 1) - 1 - at.at(i));
            QTest::keyClick(box, Qt::Key_Backspace);
        }
        break;
    }
}

// One edit of the kinds a user makes, somewhere in the text.
void editSomewhere(TextBox *box, GeneratedFiles &random)
{
    const int length = box->textLength();
    box->setSelStart(random.bounded(length + 1));
    switch (random.bounded(6)) {
    case 0:
        QTest::keyClicks(box, QStringLiteral("x"));
        break;
    case 1:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case 2:
        QTest::keyClick(box, Qt::Key_Backspace);
        break;
    case 3:
        box->setSelLength(random.bounded(length + 1));
        QTest::keyClick(box, Qt::Key_Backspace);
        break;
    case 4:
        box->setSelLength(random.bounded(length + 1));
        QTest::keyClicks(box, QStringLiteral("y"));
        break;
    default:
        box->setSelText(QStringLiteral("p\nq\r\nr"));
        break;
    }
}

// Text in scripts the installed fonts can't shape makes Qt warn once per font; that says nothing
// about the files and would bury the test's own output.
QtMessageHandler qtHandler = nullptr;

void withoutShapingWarnings(
    QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("OpenType support missing")))
        qtHandler(type, context, message);
}

void undoEverything(TextBox *box)
{
    for (int i = 0; i < 10 && box->document()->isUndoAvailable(); ++i)
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
}

} // namespace

class tst_RoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyFileComesBackAfterAnUndoneEdit();
    void everyEditedTextComesBack();
    void legacyFilesComeBackAfterAnUndoneEdit();

private:
    ProgramFixture program;
};

void tst_RoundTrip::initTestCase()
{
    qtHandler = qInstallMessageHandler(withoutShapingWarnings);
}

void tst_RoundTrip::cleanup()
{
    program.end();
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

void tst_RoundTrip::everyFileComesBackAfterAnUndoneEdit()
{
    program.start();
    // The benchmark script runs many more files than CI does, with seeds of its own.
    bool given = false;
    const int count = qEnvironmentVariableIntValue("PELWICK_ROUNDTRIP_FILES", &given);
    const quint32 seed = qEnvironmentVariableIsSet("PELWICK_ROUNDTRIP_SEED")
        ? quint32(qEnvironmentVariableIntValue("PELWICK_ROUNDTRIP_SEED"))
        : 7321;
    GeneratedFiles files(seed);
    const QString in = program.tempPath("in.txt");
    const QString out = program.tempPath("out.txt");
    for (int i = 0; i < (given ? count : 2000); ++i) {
        const QByteArray bytes = files.next();
        writeFile(in, bytes);
        LoadDocument(in);
        frmNotePad *document = program.activeDocument();
        QVERIFY(document && document->document().path() == in);
        document->Text1->setFocus();
        editSomewhere(document->Text1, files);
        editAtABreak(document->Text1, files);
        undoEverything(document->Text1);
        QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, out));
        const TextFile::Format read = document->document().format();
        const bool unmarkedUtf16 = !read.byteOrderMark
            && (read.encoding == TextFile::Encoding::Utf16LE
                || read.encoding == TextFile::Encoding::Utf16BE);
        const QByteArray expected = expectedAfterSaving(bytes,
            unmarkedUtf16 ? std::optional<bool>(read.encoding == TextFile::Encoding::Utf16BE)
                          : std::nullopt);
        if (readFile(out) != expected)
            qWarning("file %d of seed %u: %s", i, seed, bytes.toHex(' ').constData());
        QCOMPARE(readFile(out), expected);
        QVERIFY(document->closeWindow());
        // Closed windows go only when deferred deletions run; thousands left over slow it down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(program.messages.isEmpty());
}

void tst_RoundTrip::everyEditedTextComesBack()
{
    // Whatever the edits, the saved file reads back as the text that was saved: no two breaks
    // that met become one, no character is cut in half.
    program.start();
    GeneratedFiles files(2718);
    const QString path = program.tempPath("edited.txt");
    for (int i = 0; i < 600; ++i) {
        writeFile(path, files.next());
        LoadDocument(path);
        frmNotePad *document = program.activeDocument();
        QVERIFY(document && document->document().path() == path);
        document->Text1->setFocus();
        editSomewhere(document->Text1, files);
        editAtABreak(document->Text1, files);
        const QString text = document->Text1->Text();
        QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
        const TextFile::Encoding encoding = document->document().format().encoding;
        QVERIFY(document->closeWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        LoadDocument(path);
        document = program.activeDocument();
        QVERIFY(document && document->document().path() == path);
        // An edit can leave bytes that read as another encoding too (Windows-1252 text that
        // is valid UTF-8, say): the file is read back in the encoding it was written in.
        if (document->document().format().encoding != encoding)
            QVERIFY(DocumentFiles::ReopenDocument(document->document(), document->Text1, encoding));
        const QString back = document->Text1->Text();
        // Saving ends the text with a line break when it has none.
        if (back != text && back != text + QLatin1Char('\n'))
            qWarning("file %d: %s", i, readFile(path).toHex(' ').constData());
        QVERIFY(back == text || back == text + QLatin1Char('\n'));
        QVERIFY(document->closeWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(program.messages.isEmpty());
}

QTEST_MAIN(tst_RoundTrip)
void tst_RoundTrip::legacyFilesComeBackAfterAnUndoneEdit()
{
    // Each sample as it is, with CR LF breaks, without its last break, and its lines mixed with
    // lines of the others of its family, read in its encoding (as detected, or as chosen where
    // the build has no detector), edited, the edits undone, and saved.
    program.start();
    GeneratedFiles random(5150);
    const QString path = program.tempPath("legacy.txt");
    const QString out = program.tempPath("legacy-out.txt");
    const QList<TextFile::Encoding> available = LegacyEncodings::available();
    int files = 0;
    for (const LegacySample &sample : legacySamples()) {
        const auto encoding = std::find_if(
            available.cbegin(), available.cend(), [&sample](TextFile::Encoding each) {
                return LegacyEncodings::name(each) == QLatin1String(sample.encoding);
            });
        if (encoding == available.cend())
            continue;
        QByteArray crLf = sample.bytes;
        crLf.replace("\n", "\r\n");
        const QByteArray variants[] = {sample.bytes, crLf, sample.bytes.chopped(1),
            sample.bytes + crLf + sample.bytes.repeated(3)};
        for (const QByteArray &bytes : variants) {
            writeFile(path, bytes);
            LoadDocument(path);
            frmNotePad *document = program.activeDocument();
            QVERIFY(document && document->document().path() == path);
            if (document->document().format().encoding != *encoding)
                QVERIFY(DocumentFiles::ReopenDocument(
                    document->document(), document->Text1, *encoding));
            document->Text1->setFocus();
            for (int edit = 0; edit < 3; ++edit) {
                editSomewhere(document->Text1, random);
                editAtABreak(document->Text1, random);
                undoEverything(document->Text1);
                QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, out));
                QCOMPARE(readFile(out), withFinalBreak(bytes));
                QCOMPARE(document->document().format().encoding, *encoding);
            }
            QVERIFY(document->closeWindow());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ++files;
        }
    }
    QVERIFY(files >= 4 * 18);
    QVERIFY(program.messages.isEmpty());
}

#include "tst_roundtrip.moc"
