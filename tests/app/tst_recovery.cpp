#include "DocumentHelpers.h"
#include "FileBytes.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/recovery/RecoveryFolder.h"
#include "documents/recovery/RecoveryJournal.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Program.h"
#include "platform/files/FileLock.h"
#include "platform/text/TextBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>

// What a frame that did not end normally left is offered at the next start, once: recovered as
// modified documents, or discarded. Here the frame is deleted without ending, as a crash leaves
// it: its journals stay and its lock goes.
class tst_Recovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recoversEachDocument();
    void discardRemovesJournals();
    void laterKeepsJournals_data();
    void laterKeepsJournals();
    void endRequestKeepsEveryKey_data();
    void endRequestKeepsEveryKey();
    void damagedJournalRecoversWhatIsWhole();
    void unreadableJournalIsReported();
    void fileChangedMeanwhileAsksBeforeSaving();
    void fileTouchedMeanwhileIsNotChanged();
    void caretComesBack();
    void anotherFramesJournalsAreLeftAlone();
    void lockOfALiveProcessIdIsNoLock();
    void recoveryCutShortOffersEachDocumentOnce();

private:
    // A named document and an untitled one, both typed into and journaled.
    void typeIntoTwoDocuments();
    QStringList journals() const;
    ProgramFixture program;
};

namespace {

using namespace Qt::StringLiterals;

frmNotePad *documentWithPath(const QString &path)
{
    const QList<frmNotePad *> documents = OpenDocuments();
    for (frmNotePad *document : documents) {
        if (document->document().path() == path)
            return document;
    }
    return nullptr;
}

frmNotePad *untitledWithText()
{
    const QList<frmNotePad *> documents = OpenDocuments();
    for (frmNotePad *document : documents) {
        if (document->document().isUntitled() && document->Text1->textLength() > 0)
            return document;
    }
    return nullptr;
}

// Does `what` to the real message box once it is up.
void whenBoxShown(const std::function<void(QMessageBox *)> &what)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, what] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        what(box);
    });
    poll->start(20);
}

} // namespace

void tst_Recovery::init()
{
    program.start();
}

void tst_Recovery::cleanup()
{
    program.end();
}

QStringList tst_Recovery::journals() const
{
    QStringList found;
    const QDir root(RecoveryFolder::root());
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(root.filePath(folder));
        for (const QString &file : dir.entryList({u"*.journal"_s}, QDir::Files))
            found << dir.filePath(file);
    }
    return found;
}

void tst_Recovery::typeIntoTwoDocuments()
{
    const QString path = program.tempPath(u"notes.txt"_s);
    writeFile(path, "first line\r\nsecond\r\n");
    LoadDocument(path);
    frmNotePad *named = program.activeDocument();
    QVERIFY(focusText(named));
    named->Text1->setSelStart(5);
    QTest::keyClicks(named->Text1, u" typed"_s);
    named->journal()->flush();

    FileCommands::NewDocument();
    frmNotePad *untitled = program.activeDocument();
    QVERIFY(focusText(untitled));
    QTest::keyClicks(untitled->Text1, u"never saved"_s);
    QTest::keyClick(untitled->Text1, Qt::Key_Return);
    untitled->journal()->flush();
    QCOMPARE(journals().size(), 2);
}

void tst_Recovery::recoversEachDocument()
{
    typeIntoTwoDocuments();
    const QString path = program.tempPath(u"notes.txt"_s);
    program.messageAnswers << MessageBoxes::Yes;
    program.restart();

    QCOMPARE(program.messages.size(), 1);
    const QString prompt = program.messages.first().prompt;
    QVERIFY2(prompt.contains(QDir::toNativeSeparators(path)), qPrintable(prompt));
    QVERIFY(prompt.contains(u"Untitled (last changed"_s));
    QCOMPARE(program.messages.first().buttons, int(MessageBoxes::YesNoCancelExclamation));
    // Enter recovers: the answer that loses nothing.
    QCOMPARE(program.messages.first().defaultAnswer, int(MessageBoxes::Yes));

    frmNotePad *named = documentWithPath(path);
    QVERIFY(named);
    QCOMPARE(named->Text1->Text(), u"first typed line\nsecond\n"_s);
    QVERIFY(named->document().isModified());
    QCOMPARE(named->Caption(), path.toUpper());
    frmNotePad *untitled = untitledWithText();
    QVERIFY(untitled);
    QCOMPARE(untitled->Text1->Text(), u"never saved\n"_s);
    QVERIFY(untitled->document().isModified());
    // The empty start-up document is not left behind them.
    QCOMPARE(OpenDocuments().size(), 2);

    // The recovered documents are journaled anew, in this frame's folder only.
    const QStringList now = journals();
    QCOMPARE(now.size(), 2);
    for (const QString &journal : now)
        QVERIFY(journal.startsWith(RecoveryFolder::Own::running()->path()));

    named->mnuFSave->trigger();
    QCOMPARE(readFile(path), "first typed line\r\nsecond\r\n"_ba);
    QVERIFY(!named->document().isModified());
    QCOMPARE(journals().size(), 1);

    // Offered once: a normal end leaves nothing for the next start.
    program.messageAnswers << MessageBoxes::No;
    program.frame()->close();
    QVERIFY(journals().isEmpty());
    program.messages.clear();
    program.restart();
    QVERIFY(program.messages.isEmpty());
    QVERIFY(!program.unexpectedDialog);
}

void tst_Recovery::discardRemovesJournals()
{
    typeIntoTwoDocuments();
    program.messageAnswers << MessageBoxes::No;
    program.restart();
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(!untitledWithText());
    QVERIFY(!documentWithPath(program.tempPath(u"notes.txt"_s)));
    QVERIFY(journals().isEmpty());
    program.messages.clear();
    program.restart();
    QVERIFY(program.messages.isEmpty());
}

void tst_Recovery::laterKeepsJournals_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("closing the box") << u"close"_s;
    QTest::newRow("Cancel") << u"Cancel"_s;
}

// Esc, closing the box and its Cancel decide nothing: the journals stay, and the next start
// offers them again, where Enter recovers them.
void tst_Recovery::laterKeepsJournals()
{
    QFETCH(QString, how);
    typeIntoTwoDocuments();
    const QString path = program.tempPath(u"notes.txt"_s);
    program.useRealMessageBoxes();
    QString prompt;
    whenBoxShown([&](QMessageBox *box) {
        prompt = box->text();
        if (how == u"Esc")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (how == u"close")
            box->close();
        else if (QAbstractButton *cancel = box->button(QMessageBox::Cancel))
            cancel->click();
        else
            box->reject();
    });
    program.restart();
    QCOMPARE(journals().size(), 2);
    QVERIFY(!untitledWithText());
    QVERIFY(!documentWithPath(path));
    QVERIFY2(prompt.contains(u"Cancel keeps them"_s), qPrintable(prompt));

    prompt.clear();
    whenBoxShown([&](QMessageBox *box) {
        prompt = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    program.restart();
    QVERIFY(prompt.contains(QDir::toNativeSeparators(path)));
    frmNotePad *named = documentWithPath(path);
    QVERIFY(named);
    QCOMPARE(named->Text1->Text(), u"first typed line\nsecond\n"_s);
    QVERIFY(untitledWithText());
}

void tst_Recovery::endRequestKeepsEveryKey_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("SIGTERM") << u"SIGTERM"_s;
    QTest::newRow("SIGHUP") << u"SIGHUP"_s;
    QTest::newRow("the session ends") << u"session"_s;
}

// A logout or SIGTERM ends the program at once, asking nothing, with every key typed up to then
// in its journal: the next start offers it all back.
void tst_Recovery::endRequestKeepsEveryKey()
{
    QFETCH(QString, how);
    typeIntoTwoDocuments();
    const QString path = program.tempPath(u"notes.txt"_s);
    frmNotePad *named = documentWithPath(path);
    QVERIFY(focusText(named));
    named->Text1->setSelStart(named->Text1->textLength());
    // Typed just before the end: not in the journal yet.
    QTest::keyClicks(named->Text1, u"last keys"_s);
    program.messages.clear();
    if (how == u"session") {
        program.frame()->keepWorkForSessionEnd();
        program.frame()->close();
    } else {
        std::raise(how == u"SIGTERM" ? SIGTERM : SIGHUP);
    }
    QTRY_VERIFY(Program::isEnding());
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(journals().size(), 2);

    program.messageAnswers << MessageBoxes::Yes;
    program.restart();
    QCOMPARE(program.messages.size(), 1);
    named = documentWithPath(path);
    QVERIFY(named);
    QCOMPARE(named->Text1->Text(), u"first typed line\nsecond\nlast keys"_s);
    QVERIFY(untitledWithText());
    QVERIFY(!program.unexpectedDialog);
}

void tst_Recovery::damagedJournalRecoversWhatIsWhole()
{
    const QString path = program.tempPath(u"notes.txt"_s);
    writeFile(path, "text\n");
    LoadDocument(path);
    frmNotePad *window = program.activeDocument();
    QVERIFY(focusText(window));
    QTest::keyClicks(window->Text1, u"kept "_s);
    window->journal()->flush();
    QTest::keyClicks(window->Text1, u"torn"_s);
    window->journal()->flush();
    const QString journal = window->journal()->fileName();
    program.end();
    // The last record cut short, as a power cut in the middle of writing it would leave it.
    QFile file(journal);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(file.size() - 7));
    file.close();

    program.messageAnswers << MessageBoxes::Yes << MessageBoxes::Ok;
    program.restart();
    QCOMPARE(program.messages.size(), 2);
    QVERIFY(program.messages.at(0).prompt.contains(u", damaged"_s));
    QVERIFY(program.messages.at(1).prompt.contains(u"damaged or cut short"_s));
    QVERIFY(program.messages.at(1).prompt.contains(QDir::toNativeSeparators(path)));
    frmNotePad *recovered = documentWithPath(path);
    QVERIFY(recovered);
    QCOMPARE(recovered->Text1->Text(), u"kept text\n"_s);
    QVERIFY(!program.unexpectedDialog);
}

void tst_Recovery::unreadableJournalIsReported()
{
    program.end();
    const QString folder = RecoveryFolder::root() + u"/12345-left"_s;
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + u"/1.journal"_s, "PJR1 this is no journal");
    writeFile(folder + u"/2.journal"_s, QByteArray());
    program.messageAnswers << MessageBoxes::Ok;
    program.restart();
    QCOMPARE(program.messages.size(), 1);
    const QString prompt = program.messages.first().prompt;
    QVERIFY(prompt.contains(u"could not be read"_s));
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(OpenDocuments().size(), 1);
    // Set aside, not deleted, and named in the message.
    const QDir aside(RecoveryFolder::root() + u"/set aside"_s);
    const QStringList kept = aside.entryList(QDir::Files);
    QCOMPARE(kept.size(), 2);
    for (const QString &name : kept)
        QVERIFY2(
            prompt.contains(QDir::toNativeSeparators(aside.filePath(name))), qPrintable(prompt));
    QCOMPARE(readFile(aside.filePath(u"12345-left-1.journal"_s)), "PJR1 this is no journal"_ba);
    // The next start does not offer them again.
    program.end();
    program.restart();
    QCOMPARE(program.messages.size(), 1);
}

void tst_Recovery::fileChangedMeanwhileAsksBeforeSaving()
{
    typeIntoTwoDocuments();
    // Changed elsewhere while the program ran: from then on the journal keeps a snapshot of the
    // text, since its edits no longer fit the file. (A file changed after the crash, before the
    // next start, leaves a journal that starts from it unreadable: it is set aside.)
    const QString path = program.tempPath(u"notes.txt"_s);
    writeFile(path, "changed elsewhere\n");
    QTest::qWait(RecoveryJournal::SyncMs * 2);
    program.end();
    // Recover, then the window's own notice that its file changed.
    program.messageAnswers << MessageBoxes::Yes << MessageBoxes::Ok << MessageBoxes::Ok;
    program.restart();
    frmNotePad *named = documentWithPath(path);
    QVERIFY(named);
    QVERIFY(focusText(named));
    QTest::qWait(50);
    program.messageAnswers.clear();
    program.messages.clear();
    program.messageAnswers << MessageBoxes::No;
    named->mnuFSave->trigger();
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(program.messages.first().prompt.contains(u"overwrite"_s));
    QCOMPARE(readFile(path), "changed elsewhere\n"_ba);
    QVERIFY(named->document().isModified());
    program.messageAnswers << MessageBoxes::Yes;
    named->mnuFSave->trigger();
    QCOMPARE(readFile(path), "first typed line\r\nsecond\r\n"_ba);
}

// A file written again with the bytes it had, by a backup tool or a build, has a new time but no
// other content: the recovered document knows it from the digest its journal kept.
void tst_Recovery::fileTouchedMeanwhileIsNotChanged()
{
    typeIntoTwoDocuments();
    program.end();
    const QString path = program.tempPath(u"notes.txt"_s);
    const QDateTime written = QFileInfo(path).lastModified();
    writeFile(path, "first line\r\nsecond\r\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(written.addSecs(3600), QFileDevice::FileModificationTime));
    file.close();
    program.messageAnswers << MessageBoxes::Yes;
    program.restart();
    frmNotePad *named = documentWithPath(path);
    QVERIFY(named);
    QVERIFY(focusText(named));
    QTest::qWait(50);
    named->mnuFSave->trigger();
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(!program.unexpectedDialog);
    QCOMPARE(readFile(path), "first typed line\r\nsecond\r\n"_ba);
}

// Each document's caret comes back where the last record left it: after the snapshot's typing in
// the untitled one, after a later edit in the named one.
void tst_Recovery::caretComesBack()
{
    typeIntoTwoDocuments();
    const QString path = program.tempPath(u"notes.txt"_s);
    frmNotePad *named = documentWithPath(path);
    QVERIFY(focusText(named));
    named->Text1->setSelStart(0);
    QTest::keyClicks(named->Text1, u"A "_s);
    named->journal()->flush();
    program.messageAnswers << MessageBoxes::Yes;
    program.restart();
    named = documentWithPath(path);
    frmNotePad *untitled = untitledWithText();
    QVERIFY(named && untitled);
    QCOMPARE(named->Text1->Text(), u"A first typed line\nsecond\n"_s);
    QCOMPARE(named->Text1->SelStart(), 2);
    QCOMPARE(untitled->Text1->SelStart(), untitled->Text1->textLength());
    QTest::keyClicks(named->Text1, u"B"_s);
    QCOMPARE(named->Text1->Text(), u"A Bfirst typed line\nsecond\n"_s);
}

// A frame that is running holds its folder's lock: a start beside it takes nothing of it.
void tst_Recovery::anotherFramesJournalsAreLeftAlone()
{
    typeIntoTwoDocuments();
    program.end();
    const QString folder = QFileInfo(journals().first()).absolutePath();
    auto running = std::make_unique<FileLock>();
    QVERIFY(running->tryLock(folder + u".lock"_s));
    program.restart();
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(journals().size(), 2);
    program.end();
    running.reset();
    program.messageAnswers << MessageBoxes::No;
    program.restart();
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(journals().isEmpty());
}

// A lock file that names a process that is alive (here this one, as a start in a PID namespace,
// where every start is process 1, would see it) but that nobody holds is no lock.
void tst_Recovery::lockOfALiveProcessIdIsNoLock()
{
    typeIntoTwoDocuments();
    program.end();
    const QString folder = QFileInfo(journals().first()).absolutePath();
    // What a lock naming a process by its id holds: this process's id, name and host.
    QFile lock(folder + u".lock"_s);
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n'
        + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8()
        + '\n');
    lock.close();
    program.messageAnswers << MessageBoxes::Yes;
    program.restart();
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(program.messages.first().prompt.contains(u"Recover them?"_s));
    QVERIFY(documentWithPath(program.tempPath(u"notes.txt"_s)));
}

// A recovery cut short by a kill leaves each document's journal twice: in the folder of the
// frame that died first and in the one of the frame that was recovering. Each is offered once.
void tst_Recovery::recoveryCutShortOffersEachDocumentOnce()
{
    typeIntoTwoDocuments();
    program.end();
    const QStringList left = journals();
    QCOMPARE(left.size(), 2);
    QList<QByteArray> kept;
    for (const QString &journal : left)
        kept << readFile(journal);
    program.messageAnswers << MessageBoxes::Yes;
    program.restart();
    QCOMPARE(OpenDocuments().size(), 2);
    // Killed once the recovered journals were written, before the old ones went.
    program.end();
    for (int i = 0; i < left.size(); ++i) {
        QVERIFY(QDir().mkpath(QFileInfo(left.at(i)).absolutePath()));
        writeFile(left.at(i), kept.at(i));
    }
    QCOMPARE(journals().size(), 4);
    program.messageAnswers << MessageBoxes::Yes;
    const qsizetype before = program.messages.size();
    program.restart();
    QCOMPARE(program.messages.size(), before + 1);
    QCOMPARE(program.messages.last().prompt.count(u"(last changed"_s), 2);
    QCOMPARE(OpenDocuments().size(), 2);
    QVERIFY(documentWithPath(program.tempPath(u"notes.txt"_s)));
    QVERIFY(untitledWithText());
}

QTEST_MAIN(tst_Recovery)
#include "tst_recovery.moc"
