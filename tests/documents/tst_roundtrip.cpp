#include "GeneratedFiles.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/Document.h"
#include "documents/DocumentFiles.h"
#include "documents/DocumentTable.h"
#include "documents/frmNotePad.h"
#include "platform/text/TextBox.h"

#include <QTest>
#include <QTextDocument>

namespace {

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
        DocumentFiles::LoadDocument(in);
        frmNotePad *document = program.activeDocument();
        QVERIFY(document && document->document().path() == in);
        document->Text1->setFocus();
        editSomewhere(document->Text1, files);
        undoEverything(document->Text1);
        QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, out));
        const QByteArray expected = expectedAfterSaving(bytes);
        if (readFile(out) != expected)
            qWarning("file %d of seed %u: %s", i, seed, bytes.toHex(' ').constData());
        QCOMPARE(readFile(out), expected);
        QVERIFY(document->closeWindow());
        // Closed windows go only when deferred deletions run; thousands left over slow it down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(program.messages.isEmpty());
}

QTEST_MAIN(tst_RoundTrip)
#include "tst_roundtrip.moc"
