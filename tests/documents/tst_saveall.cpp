/*
 * Drives the Save All command through real document windows and checks it by what ends up on disk,
 * which dialogs were asked for and which messages were shown. The helpers make documents modified
 * by typing into them, so the command has something to write. A test queues its dialog and message
 * answers in the fixture before it triggers the command, because the questions come up while the
 * command runs. Afterwards it compares the files with the expected bytes and counts the requests
 * and messages the fixture recorded. One fixture serves all the tests, so its queues and records
 * are emptied after each.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/files/SettingsStore.h"
#include "platform/text/TextBox.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Opens `path` through File > Open and types `typed` at its start; the document's window.
frmNotePad *openAndType(ProgramFixture &program, const QString &path, const QString &typed)
{
    // The answer has to be queued before the dialog is asked for, since the next call returns only
    // once the file is open.
    program.fileAnswers << path;
    FileCommands::OpenFromDialog();
    frmNotePad *document = program.activeDocument();
    // With an empty `typed` the document is opened but stays unmodified, which gives a test a file
    // that Save All must leave alone.
    if (!typed.isEmpty())
        QTest::keyClicks(document->Text1, typed);
    return document;
}

// A new untitled document with `typed` in it.
frmNotePad *newWithText(const QString &typed)
{
    FileCommands::NewDocument();
    frmNotePad *document = OpenDocuments().last();
    QTest::keyClicks(document->Text1, typed);
    return document;
}

// Reads the recent files from the settings store, not from a menu, so it shows what was really
// stored. Entry 1 is the latest.
QString storedEntry(int number)
{
    return SettingsStore::Get(
        "Pelwick", "Recent Files", QStringLiteral("RecentFile%1").arg(number));
}

} // namespace

class tst_SaveAll : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void sitsBelowSaveAs();
    void savesEveryModifiedDocumentAndNoOther();
    void asksNamesThroughSaveAs();
    void cancelStopsIt();
    void aFailedWriteLeavesTheRestToBeSaved();
    void aFileChangedElsewhereIsAskedAbout_data();
    void aFileChangedElsewhereIsAskedAbout();

private:
    ProgramFixture program;
};

// Qt Test runs every test function on the same object, so an answer left unused or a message
// recorded by one test would otherwise reach the next.
void tst_SaveAll::cleanup()
{
    program.end();
    program.fileAnswers.clear();
    program.fileRequests.clear();
    program.messageAnswers.clear();
    program.messages.clear();
    program.unexpectedDialog = false;
}

void tst_SaveAll::sitsBelowSaveAs()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    const QList<QAction *> items = document->mnuFile->actions();
    // A missing Save All item fails here too: `indexOf` gives -1 for it, while the right side is
    // never below 0.
    QCOMPARE(items.indexOf(document->mnuFSaveAll), items.indexOf(document->mnuFSaveAs) + 1);
    QCOMPARE(document->mnuFSaveAll->text(), QStringLiteral("Save A&ll"));
    QCOMPARE(document->mnuFSaveAll->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
}

void tst_SaveAll::savesEveryModifiedDocumentAndNoOther()
{
    program.start();
    const QString first = program.tempPath("first.txt");
    const QString second = program.tempPath("second.txt");
    const QString untouched = program.tempPath("untouched.txt");
    writeFile(first, "one\n");
    writeFile(second, "two\r\n");
    writeFile(untouched, "three\n");
    openAndType(program, first, "new ");
    frmNotePad *kept = openAndType(program, untouched, QString());
    openAndType(program, second, "new ");
    // Taken before the save and compared after it: a rewrite with the same bytes would pass the
    // content check but move this time.
    const QDateTime untouchedTime = QFileInfo(untouched).lastModified();
    // Drops what opening the files recorded, so that the later check sees only what Save All asks
    // for.
    program.fileRequests.clear();

    // Its key, in the window of any document.
    QVERIFY(focusText(kept));
    QTest::keyClick(kept->Text1, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(readFile(first), QByteArray("new one\n"));
    // The typed text goes in front and the file's own CR LF stays: "two\r\n" becomes "new
    // two\r\n".
    QCOMPARE(readFile(second), QByteArray("new two\r\n"));
    QCOMPARE(readFile(untouched), QByteArray("three\n"));
    QCOMPARE(QFileInfo(untouched).lastModified(), untouchedTime);
    // Neither the untouched start-up document nor the named ones needed a dialog.
    QVERIFY(program.fileRequests.isEmpty());
    QVERIFY(program.messages.isEmpty());
    for (frmNotePad *document : OpenDocuments())
        QVERIFY(!document->document().isModified());
    // The user stays in the document they were in.
    QCOMPARE(program.activeDocument(), kept);
}

void tst_SaveAll::asksNamesThroughSaveAs()
{
    program.start();
    const QString named = program.tempPath("named.txt");
    writeFile(named, "old\n");
    frmNotePad *start = program.activeDocument();
    QTest::keyClicks(start->Text1, "start");
    openAndType(program, named, "new ");
    frmNotePad *fresh = newWithText("fresh");
    const QString startPath = program.tempPath("start.txt");
    const QString freshPath = program.tempPath("fresh.txt");
    // Answers are used in the order queued. The start-up document is asked about first, so swapped
    // slots would put "fresh" into start.txt and fail the content checks below.
    program.fileAnswers << startPath << freshPath;
    program.fileRequests.clear();

    fresh->mnuFSaveAll->trigger();
    // One Save dialog for each document without a name, in slot order, each proposing what
    // Save As proposes.
    QCOMPARE(program.fileRequests.size(), 2);
    for (const FileDialog::Request &request : std::as_const(program.fileRequests)) {
        QCOMPARE(request.kind, FileDialog::Kind::Save);
        QCOMPARE(request.fileName, QStringLiteral("Untitled.txt"));
    }
    // The typed text has no line break. Saving adds one at the end, in the platform's form for a
    // document that never had a file.
    QCOMPARE(readFile(startPath), "start" + NativeBreak);
    QCOMPARE(readFile(freshPath), "fresh" + NativeBreak);
    QCOMPARE(readFile(named), QByteArray("new old\n"));
    QCOMPARE(start->Caption(), startPath.toUpper());
    QCOMPARE(fresh->Caption(), freshPath.toUpper());
    // As Save As does, each name chosen is a recent file, the last one first.
    QCOMPARE(storedEntry(1), freshPath);
    QCOMPARE(storedEntry(2), startPath);
    // The window of the last document asked about is in front.
    QCOMPARE(program.activeDocument(), fresh);
    QVERIFY(!program.unexpectedDialog);
}

void tst_SaveAll::cancelStopsIt()
{
    program.start();
    const QString named = program.tempPath("named.txt");
    writeFile(named, "old\n");
    frmNotePad *start = program.activeDocument();
    QTest::keyClicks(start->Text1, "start");
    frmNotePad *fresh = newWithText("fresh");
    frmNotePad *file = openAndType(program, named, "new ");
    // An empty optional is the answer of a user who cancels the dialog.
    program.fileAnswers << std::nullopt;
    program.fileRequests.clear();
    // The folder's listing before the command; the same listing afterwards shows that no file was
    // created under any name.
    const QStringList files = QDir(program.tempFolder()).entryList(QDir::Files);

    file->mnuFSaveAll->trigger();
    // The first dialog was cancelled: nothing after it was asked or written.
    QCOMPARE(program.fileRequests.size(), 1);
    // This document has a path and would be saved without a dialog, so its old content shows that
    // the cancel ended the whole run, not just one document's turn.
    QCOMPARE(readFile(named), QByteArray("old\n"));
    QVERIFY(start->document().isModified());
    QVERIFY(fresh->document().isModified());
    QVERIFY(file->document().isModified());
    QCOMPARE(QDir(program.tempFolder()).entryList(QDir::Files), files);
    QVERIFY(!program.unexpectedDialog);
}

void tst_SaveAll::aFailedWriteLeavesTheRestToBeSaved()
{
    program.start();
    const QString folder = program.tempPath("gone");
    QVERIFY(QDir().mkpath(folder));
    const QString lost = folder + "/lost.txt";
    const QString kept = program.tempPath("kept.txt");
    writeFile(lost, "a\n");
    writeFile(kept, "b\n");
    frmNotePad *failing = openAndType(program, lost, "new ");
    openAndType(program, kept, "new ");
    // The folder goes: the first save can't write its file.
    QVERIFY(QDir(folder).removeRecursively());
    // Answers the one message expected, the report of the failed write.
    program.messageAnswers << MessageBoxes::Ok;

    failing->mnuFSaveAll->trigger();
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(program.messages[0].prompt.contains(lost));
    // The document whose write failed still counts as modified, so its text is not taken for
    // saved.
    QVERIFY(failing->document().isModified());
    QCOMPARE(readFile(kept), QByteArray("new b\n"));
    QVERIFY(!program.unexpectedDialog);
}

void tst_SaveAll::aFileChangedElsewhereIsAskedAbout_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("expected");
    // The first document holds "new a\n" and the disk "other\n" when the question comes: Yes
    // leaves the former in the file, No the latter.
    QTest::newRow("overwrite") << int(MessageBoxes::Yes) << QByteArray("new a\n");
    QTest::newRow("keep the other program's") << int(MessageBoxes::No) << QByteArray("other\n");
}

void tst_SaveAll::aFileChangedElsewhereIsAskedAbout()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, expected);

    program.start();
    const QString changed = program.tempPath("changed.txt");
    const QString next = program.tempPath("next.txt");
    writeFile(changed, "a\n");
    writeFile(next, "b\n");
    frmNotePad *document = openAndType(program, changed, "new ");
    openAndType(program, next, "new ");
    // Another program writes the first file meanwhile.
    QTest::qWait(20);
    // Written after both documents are open, so the first one was loaded from "a\n" and its file
    // no longer matches what was read.
    writeFile(changed, "other\n");
    program.messageAnswers << answer;

    document->mnuFSaveAll->trigger();
    // The save's own question came, and either answer goes on to the next document.
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(readFile(changed), expected);
    // Checked for both answers: declining to overwrite one file skips only that file, unlike a
    // cancelled Save dialog, which stops the run.
    QCOMPARE(readFile(next), QByteArray("new b\n"));
    QVERIFY(!program.unexpectedDialog);
}

QTEST_MAIN(tst_SaveAll)
#include "tst_saveall.moc"
