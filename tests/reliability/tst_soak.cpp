#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "search/Search.h"

#include <QFile>
#include <QTest>

// A long session: documents are opened, edited, searched and closed, hundreds of times.
class tst_Soak : public QObject
{
    Q_OBJECT

private slots:
    void manyDocumentsReuseTheirSlots();
};

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Opens a document, types into it, finds a word and closes it without saving.
void oneDocument(ProgramFixture &program, int round)
{
    frmMDI *frame = program.frame();
    FileCommands::NewDocument();
    frmNotePad *document = frame->activeDocument();
    QVERIFY(document);
    document->Text1->setFocus();
    QTest::keyClicks(document->Text1, QStringLiteral("round %1 needle haystack").arg(round));
    QTest::keyClick(document->Text1, Qt::Key_Return);
    Search::SearchText = QStringLiteral("needle");
    Search::SearchFromCaret = true;
    document->Text1->setSelStart(0);
    Search::RunSearch();
    QCOMPARE(document->Text1->SelText(), QStringLiteral("needle"));
    program.messageAnswers.enqueue(7); // No: do not save
    QVERIFY(document->closeWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void tst_Soak::manyDocumentsReuseTheirSlots()
{
    ProgramFixture program;
    program.start();
    const int rounds = qEnvironmentVariableIsSet("PELWICK_SOAK_ROUNDS")
        ? qEnvironmentVariableIntValue("PELWICK_SOAK_ROUNDS")
        : 200;
    // Warm up: fonts, menus and caches that the first documents fill once.
    for (int round = 0; round < 10; ++round)
        oneDocument(program, round);
    const long before = residentKiB();

    for (int round = 0; round < rounds; ++round) {
        oneDocument(program, round);
        if (QTest::currentTestFailed())
            return;
        // The start-up document keeps slot 1, so every new document takes slot 2 again.
        QCOMPARE(DocumentTableBound(), 2);
    }
    QVERIFY(!program.unexpectedDialog);
    QCOMPARE(program.messages.size(), rounds + 10);
    const long after = residentKiB();
    qInfo("%d documents: resident memory %ld KiB before, %ld KiB after", rounds, before, after);
    QVERIFY2(after <= before + before / 10,
        qPrintable(QStringLiteral("%1 KiB grew to %2 KiB").arg(before).arg(after)));
}

QTEST_MAIN(tst_Soak)
#include "tst_soak.moc"
