/*
 * Loads documents into the running program, changes or deletes their files on disk behind its
 * back, and checks what the user is asked or told, what ends up in the file and whether the
 * document counts as modified. A typical test starts the fixture, loads a file, alters it with the
 * helpers below, then saves, closes or activates the window. Answers are queued in the fixture
 * before the action that raises the message, and the recorded messages are compared afterwards.
 * DocStates, indexed by a document's slot, shows the Modified and Closed flags. The digest test at
 * the end opens no window and checks the comparison with the disk directly.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/codec/ContentDigest.h"
#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/model/FileChanges.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"

#include <QDateTime>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

// The first sentence is the same in the three situations where the content changed; the ending
// passed in is what tells them apart.
QString changedPrompt(const QString &path, const QString &question)
{
    return "The file [" + path
        + "] has been changed by another program since it was opened or saved here.\n" + question;
}

// The ending used when a save is about to replace the other program's content.
const QString OverwriteQuestion = QStringLiteral("Do you want to overwrite it?");
// The ending used when a window is activated and its document has no changes of its own.
const QString ReloadQuestion = QStringLiteral("Do you want to reload it?");
// The ending used when the activated document does have changes. It asks nothing, so its message
// has just an OK button.
const QString KeptNote = QStringLiteral(
    "Your changes here are kept; saving them will ask before it overwrites the file.");

// Sets the file's modification time `seconds` from now, as a program writing it would.
void setModified(const QString &path, int seconds)
{
    // ReadWrite does not truncate, so the bytes stay as they are while the time is set;
    // setFileTime() needs the file open. A failure only warns and the test goes on.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(
            QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime))
        qWarning("can't set the time of %s", qPrintable(path));
}

// Another program writing the file in place. The time moves on too, as it would on a file system
// whose clock ticks more coarsely than this test runs.
void writeElsewhere(const QString &path, const QByteArray &bytes)
{
    // The bytes go first: writing them afterwards would set the time back to the present.
    writeFile(path, bytes);
    setModified(path, 10);
}

// Another program writing a new file and renaming it over the old one, as most editors save.
void replaceElsewhere(const QString &path, const QByteArray &bytes)
{
    const QString other = path + ".new";
    writeFile(other, bytes);
    // QFile::rename() refuses to replace an existing file, so the old one has to go first. Unlike
    // writeElsewhere(), nothing moves the time ahead here.
    QFile::remove(path);
    QFile::rename(other, path);
}

// Only switches the active window inside the frame. The look at the file that this sets off comes
// later, from the event loop, so callers follow it with qWait(0) or a QTRY check.
void activate(frmNotePad *document)
{
    frmMDI::instance()->workspace()->setActiveSubWindow(document->subWindow());
}

} // namespace

class tst_FileChanges : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void saveOverAChangedFileAsksFirst_data();
    void saveOverAChangedFileAsksFirst();
    void saveOverTheSameContentAsksNothing_data();
    void saveOverTheSameContentAsksNothing();
    void aDeletedFileIsToldOnceAndSavedAgainWithoutAQuestion_data();
    void aDeletedFileIsToldOnceAndSavedAgainWithoutAQuestion();
    void closingADeletedFileAsks_data();
    void closingADeletedFileAsks();
    void activationOffersToReload_data();
    void activationOffersToReload();
    void activationTellsAModifiedDocumentOnce();
    void aChangeKeptAtSaveIsNotReportedAgain();
    void comingBackToTheFrameLooksAgain();
    void digestIsTheSameInEveryRun_data();
    void digestIsTheSameInEveryRun();

private:
    frmNotePad *load(const QString &name, const QByteArray &bytes);

    // Shared by all tests in the class, so a test that needs the program calls start() itself and
    // cleanup() ends it. The digest test never calls start(), and end() has to cope with that too.
    ProgramFixture program;
};

// Runs after each test and after each data row. The windows are counted after end(), so one that
// outlives its test fails here instead of disturbing the next test.
void tst_FileChanges::cleanup()
{
    QVERIFY(!program.unexpectedDialog);
    program.end();
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

// Expects the program to be started. The new file's document is taken to be the active one once
// LoadDocument() returns.
frmNotePad *tst_FileChanges::load(const QString &name, const QByteArray &bytes)
{
    const QString path = program.tempPath(name);
    writeFile(path, bytes);
    LoadDocument(path);
    frmNotePad *document = program.activeDocument();
    // The activation's own look at the file comes after the load, and finds nothing.
    QTest::qWait(0);
    return document;
}

// The answer column is for the overwrite question. The "close" rows need another Yes before it,
// which the test queues itself.
void tst_FileChanges::saveOverAChangedFileAsksFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<int>("answer");
    QTest::newRow("Save, overwrite") << "save" << false << int(MessageBoxes::Yes);
    QTest::newRow("Save, keep the other program's file")
        << "save" << false << int(MessageBoxes::No);
    QTest::newRow("Save over a file renamed into place, keep it")
        << "save" << true << int(MessageBoxes::No);
    QTest::newRow("Save As the same name, keep it") << "save as" << false << int(MessageBoxes::No);
    QTest::newRow("Save As the same name, overwrite")
        << "save as" << false << int(MessageBoxes::Yes);
    QTest::newRow("closing, Yes, then keep it") << "close" << false << int(MessageBoxes::No);
    QTest::newRow("closing, Yes, then overwrite") << "close" << false << int(MessageBoxes::Yes);
}

void tst_FileChanges::saveOverAChangedFileAsksFirst()
{
    QFETCH(QString, command);
    QFETCH(bool, replaced);
    QFETCH(int, answer);

    program.start();
    frmNotePad *document = load("shared.txt", "theirs\r\n");
    const QString path = document->document().path();
    // Taken now because the "close" rows may destroy the window, while the slot still finds the
    // flags in DocStates afterwards.
    const int slot = document->slot();
    QVERIFY(focusText(document));
    // The caret is at the start of the loaded text, so the document now reads "mine theirs\n" and
    // counts as modified.
    QTest::keyClicks(document->Text1, "mine ");
    const QByteArray others = "written by another program\r\n";
    if (replaced)
        replaceElsewhere(path, others);
    else
        writeElsewhere(path, others);

    // Closing asks twice: first whether to save the changes, which gets this Yes, then whether to
    // overwrite, which gets the row's answer.
    if (command == "close")
        program.messageAnswers << MessageBoxes::Yes;
    program.messageAnswers << answer;
    if (command == "save") {
        document->mnuFSave->trigger();
    } else if (command == "save as") {
        // The dialog returns the document's own path, so Save As has to notice the change just as
        // Save does.
        program.fileAnswers << path;
        document->mnuFSaveAs->trigger();
    } else {
        document->mnuFClose->trigger();
    }

    QCOMPARE(program.messages.size(), command == "close" ? 2 : 1);
    // The overwrite question is the last message in each case, as the prompt to save comes before
    // it when closing.
    const MessageBoxes::Request &asked = program.messages.last();
    QCOMPARE(asked.prompt, changedPrompt(path, OverwriteQuestion));
    QCOMPARE(asked.buttons, int(MessageBoxes::YesNoExclamation));
    QCOMPARE(asked.title, QStringLiteral("MDI"));
    if (answer == MessageBoxes::Yes) {
        // The text box holds "\n" alone, but the file was read with "\r\n" and is written back
        // with it.
        QCOMPARE(readFile(path), QByteArray("mine theirs\r\n"));
        QVERIFY(!DocStates[slot].Modified);
        // After a successful overwrite, only the close command leaves the slot closed; both kinds
        // of save keep the window open.
        QCOMPARE(DocStates[slot].Closed, command == "close");
        return;
    }
    // Nothing written; the document keeps its text and its changes, and stays open.
    QCOMPARE(readFile(path), others);
    // Answering No also stops a close: the window must survive, or the typed text would be lost
    // with it.
    QVERIFY(!DocStates[slot].Closed);
    QVERIFY(DocStates[slot].Modified);
    QCOMPARE(document->Text1->Text(), QStringLiteral("mine theirs\n"));
    QVERIFY(!QFile::exists(path + ".new"));
}

// The test reads these words by their beginning and end: "save, touch" starts with "save" and ends
// with "touch", so it takes both steps.
void tst_FileChanges::saveOverTheSameContentAsksNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << "none";
    QTest::newRow("only the time") << "touch";
    QTest::newRow("the same bytes renamed into place") << "replace";
    QTest::newRow("saved here before, then only touched") << "save, touch";
}

// The time or the file itself may differ, but as long as the bytes are those last read or written
// here, a save has nothing to ask about.
void tst_FileChanges::saveOverTheSameContentAsksNothing()
{
    QFETCH(QString, change);

    program.start();
    frmNotePad *document = load("same.txt", "same\r\n");
    const QString path = document->document().path();
    QVERIFY(focusText(document));
    if (change.startsWith("save")) {
        // The save makes "1same\r\n" the content to compare with, in place of what was loaded. The
        // caret stays after the "1".
        QTest::keyClicks(document->Text1, "1");
        document->mnuFSave->trigger();
        QCOMPARE(readFile(path), QByteArray("1same\r\n"));
    }
    if (change.endsWith("touch"))
        setModified(path, 10);
    else if (change == "replace")
        replaceElsewhere(path, readFile(path));
    // Typed after the file was touched or replaced, so that the document has a change to save. In
    // the "save, touch" row it lands behind the "1" and gives "12same".
    QTest::keyClicks(document->Text1, "2");
    document->mnuFSave->trigger();

    QVERIFY(program.messages.isEmpty());
    QCOMPARE(readFile(path), change.startsWith("save") ? QByteArray("12same\r\n") : "2same\r\n");
    QVERIFY(!DocStates[document->slot()].Modified);
}

void tst_FileChanges::aDeletedFileIsToldOnceAndSavedAgainWithoutAQuestion_data()
{
    // Decides whether the user typed before the file was deleted. It changes the wording of the
    // notice and the text saved, not the number of messages.
    QTest::addColumn<bool>("modified");
    QTest::newRow("unchanged here") << false;
    QTest::newRow("changed here") << true;
}

// Coming back to the window of a file another program deleted tells the user, once, and the
// text is kept as a change from then on; a save writes the file again without asking.
void tst_FileChanges::aDeletedFileIsToldOnceAndSavedAgainWithoutAQuestion()
{
    QFETCH(bool, modified);
    program.start();
    frmNotePad *document = load("gone.txt", "kept here\n");
    const QString path = document->document().path();
    if (modified) {
        QVERIFY(focusText(document));
        QTest::keyClicks(document->Text1, "still ");
    }
    // A second document is needed because the notice comes from an activation, which takes a
    // window to come back from.
    frmNotePad *other = openSlot();
    activate(other);
    // Lets looks still pending from these activations run while the file exists, so that the
    // notice can only come from the activation below.
    QTest::qWait(0);
    QVERIFY(QFile::remove(path));
    program.messageAnswers << MessageBoxes::Ok;
    activate(document);
    // The look runs from the event loop, so the message is waited for, not expected at once.
    QTRY_COMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt,
        "The file [" + path + "] no longer exists.\n"
            + (modified ? "Your changes here are kept; saving them writes the file again."
                        : "Its text is kept here as a change not saved yet; saving it writes "
                          "the file again."));
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkExclamation));
    // Holds for the untouched document too: with its file gone, its text counts as an unsaved
    // change.
    QVERIFY(DocStates[document->slot()].Modified);
    activate(other);
    activate(document);
    // No message is expected here, so there is nothing to wait for; one turn of the event loop
    // gives a repeated notice its chance to appear.
    QTest::qWait(0);
    QCOMPARE(program.messages.size(), 1);

    document->mnuFSave->trigger();
    // Still the one notice: a save to a path where no file exists has nothing to overwrite and
    // does not ask.
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(
        readFile(path), modified ? QByteArray("still kept here\n") : QByteArray("kept here\n"));
    QVERIFY(!DocStates[document->slot()].Modified);
    // Deleted once more, it is news again.
    QVERIFY(QFile::remove(path));
    program.messageAnswers << MessageBoxes::Ok;
    activate(other);
    activate(document);
    // The save wrote the file again, so this deletion is a new event and is told even though the
    // earlier one was.
    QTRY_COMPARE(program.messages.size(), 2);
    DocStates[document->slot()].Modified = false;
}

// The answer decides the outcome: Yes writes the file again and closes, No closes and leaves it
// deleted, Cancel keeps the window open.
void tst_FileChanges::closingADeletedFileAsks_data()
{
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer");
    QTest::newRow("Ctrl+W, Yes") << "Ctrl+W" << false << int(MessageBoxes::Yes);
    QTest::newRow("Ctrl+W, No") << "Ctrl+W" << false << int(MessageBoxes::No);
    QTest::newRow("Ctrl+W, Cancel") << "Ctrl+W" << false << int(MessageBoxes::Cancel);
    QTest::newRow("File > Exit, Cancel") << "Exit" << false << int(MessageBoxes::Cancel);
    // The file's being gone is the news, whatever was typed.
    QTest::newRow("changed here, Ctrl+W, Yes") << "Ctrl+W" << true << int(MessageBoxes::Yes);
}

// The file is deleted while its window stays active, so no activation looked: the close asks
// all the same, as for a document with changes, since its text is now the only copy.
void tst_FileChanges::closingADeletedFileAsks()
{
    QFETCH(QString, close);
    QFETCH(bool, typed);
    QFETCH(int, answer);
    program.start();
    frmNotePad *document = load("deleted.txt", "only copy\n");
    const QString path = document->document().path();
    QVERIFY(focusText(document));
    if (typed)
        QTest::keyClicks(document->Text1, "the ");
    const QString text = typed ? QStringLiteral("the only copy\n") : QStringLiteral("only copy\n");
    QVERIFY(QFile::remove(path));
    // The break is "\n\r", in that order, and the comparison is exact.
    const QString question
        = "The file [" + path + "] no longer exists.\n\rDo you want to save its text again?";
    program.messageAnswers << answer;
    if (close == QLatin1String("Ctrl+W"))
        QTest::keyClick(document->Text1, Qt::Key_W, Qt::ControlModifier);
    else
        document->mnuFExit->trigger();
    // One question also covers typed changes: a deleted file does not bring the usual prompt about
    // changed text as well.
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt, question);
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::YesNoCancelExclamation));
    const bool open = answer == MessageBoxes::Cancel;
    // Waited for, since a closed document may leave the list only after the event loop has run.
    QTRY_COMPARE(OpenDocuments().contains(document), open);
    QCOMPARE(QFile::exists(path), answer == MessageBoxes::Yes);
    if (answer == MessageBoxes::Yes)
        QCOMPARE(readFile(path), text.toUtf8());
    // With Yes or No the window is closed and must not be used any more; the rest concerns the
    // Cancel rows.
    if (!open)
        return;
    QVERIFY(program.frame()->isVisible());
    QCOMPARE(document->Text1->Text(), text);
    // True although nothing was typed in the Cancel rows: finding the file gone at the close marks
    // the document, as an activation would.
    QVERIFY(DocStates[document->slot()].Modified);
    // The question told it; coming back to the window does not tell it again.
    activate(openSlot());
    activate(document);
    QTest::qWait(0);
    QCOMPARE(program.messages.size(), 1);
    // Closed again, it asks the same.
    program.messageAnswers << MessageBoxes::No;
    QTest::keyClick(document->Text1, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(program.messages.size(), 2);
    QCOMPARE(program.messages[1].prompt, question);
    QTRY_VERIFY(!OpenDocuments().contains(document));
}

void tst_FileChanges::activationOffersToReload_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("reload") << int(MessageBoxes::Yes);
    QTest::newRow("keep the text") << int(MessageBoxes::No);
}

void tst_FileChanges::activationOffersToReload()
{
    QFETCH(int, answer);

    program.start();
    frmNotePad *document = load("reload.txt", "first\n");
    const QString path = document->document().path();
    frmNotePad *other = openSlot();
    activate(other);
    // Runs pending looks before the file changes; otherwise one of them could raise the question
    // early.
    QTest::qWait(0);
    writeElsewhere(path, "second\nand third\n");

    program.messageAnswers << answer;
    activate(document);
    QTRY_COMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt, changedPrompt(path, ReloadQuestion));
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::YesNoExclamation));
    const bool reloaded = answer == MessageBoxes::Yes;
    QCOMPARE(document->Text1->Text(), reloaded ? "second\nand third\n" : "first\n");
    // Declining the reload does not mark the document as modified either, although its text now
    // differs from the file.
    QVERIFY(!DocStates[document->slot()].Modified);
    QCOMPARE(document->Caption(), path.toUpper());

    // One change is asked about once.
    activate(other);
    activate(document);
    QTest::qWait(0);
    QCOMPARE(program.messages.size(), 1);

    // A save after keeping the old text still asks before it overwrites the other program's file.
    if (!reloaded)
        program.messageAnswers << MessageBoxes::No;
    document->mnuFSave->trigger();
    // After a reload the text and the file agree, so the save adds no question to the first one.
    // After keeping "first" the save would replace other content, so it asks, which makes two.
    QCOMPARE(program.messages.size(), reloaded ? 1 : 2);
    // Both rows end with the same bytes: the reloaded text is written back unchanged, and the kept
    // text is refused by the No.
    QCOMPARE(readFile(path), QByteArray("second\nand third\n"));
}

// A modified document is never offered a reload, which would drop the user's typing; it gets a
// note with an OK button. What is remembered is the particular change told, so a further change to
// the same file is told again.
void tst_FileChanges::activationTellsAModifiedDocumentOnce()
{
    program.start();
    frmNotePad *document = load("busy.txt", "draft\n");
    const QString path = document->document().path();
    QVERIFY(focusText(document));
    QTest::keyClicks(document->Text1, "my ");
    frmNotePad *other = openSlot();
    activate(other);
    QTest::qWait(0);
    replaceElsewhere(path, "theirs\n");

    program.messageAnswers << MessageBoxes::Ok;
    activate(document);
    QTRY_COMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt, changedPrompt(path, KeptNote));
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkExclamation));
    QCOMPARE(document->Text1->Text(), QStringLiteral("my draft\n"));
    QVERIFY(DocStates[document->slot()].Modified);

    activate(other);
    activate(document);
    QTest::qWait(0);
    QCOMPARE(program.messages.size(), 1);

    // A second change is news again.
    writeElsewhere(path, "theirs, once more\n");
    program.messageAnswers << MessageBoxes::Ok;
    activate(other);
    activate(document);
    QTRY_COMPARE(program.messages.size(), 2);
    // The notices alone write nothing: the other program's latest bytes are still there.
    QCOMPARE(readFile(path), QByteArray("theirs, once more\n"));
}

void tst_FileChanges::aChangeKeptAtSaveIsNotReportedAgain()
{
    program.start();
    frmNotePad *document = load("kept.txt", "draft\n");
    const QString path = document->document().path();
    frmNotePad *other = openSlot();
    // Back to the document before the file changes. It then stays active, so the save is what
    // discovers the change.
    activate(document);
    QVERIFY(focusText(document));
    QTest::keyClicks(document->Text1, "my ");
    writeElsewhere(path, "theirs\n");

    program.messageAnswers << MessageBoxes::No;
    document->mnuFSave->trigger();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt, changedPrompt(path, OverwriteQuestion));

    // The user has heard of this change: coming back to the window says nothing more.
    activate(other);
    activate(document);
    QTest::qWait(0);
    QCOMPARE(program.messages.size(), 1);
    // Saving again still asks, as it would still overwrite the other program's file.
    program.messageAnswers << MessageBoxes::No;
    document->mnuFSave->trigger();
    // Having been told silences the activation notice only. The file still differs from what was
    // read, so each save asks until the user agrees to overwrite.
    QCOMPARE(program.messages.size(), 2);
    QCOMPARE(readFile(path), QByteArray("theirs\n"));
}

void tst_FileChanges::comingBackToTheFrameLooksAgain()
{
    frmMDI *frame = program.start();
    frmNotePad *document = load("away.txt", "before\n");
    const QString path = document->document().path();
    QVERIFY(focusText(document));

    // The user goes to another program's window, which changes the file.
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("another program"));
    // A top-level window of its own takes the activation away from the frame. As a local it is
    // destroyed before cleanup() looks for windows left visible.
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    writeElsewhere(path, "after\n");
    QTest::qWait(0);
    // The file has changed already, but nothing is said while the user is in the other window.
    QVERIFY(program.messages.isEmpty());

    program.messageAnswers << MessageBoxes::Yes;
    // The document stayed the active one inside the frame all along, so it is the frame's own
    // activation that must set off the look.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QTRY_COMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt, changedPrompt(path, ReloadQuestion));
    QCOMPARE(document->Text1->Text(), QStringLiteral("after\n"));
    QVERIFY(!DocStates[document->slot()].Modified);
}

// Fixed values, so a change to the algorithm or its seed shows here. The lengths matter: XXH64
// works in 32-byte stripes, and 62 bytes make one stripe plus 30 left over, taken as three pieces
// of 8, one of 4 and two single bytes.
void tst_FileChanges::digestIsTheSameInEveryRun_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("digest");
    // The values xxhsum -H1 gives for the same bytes.
    QTest::newRow("empty") << QByteArray() << Q_UINT64_C(0xef46db3751d8e999);
    QTest::newRow("one byte") << QByteArray("a") << Q_UINT64_C(0xd24ec4f1a98c6e5b);
    QTest::newRow("two lines") << QByteArray("one\r\ntwo\r\n") << Q_UINT64_C(0x3e5a96e3722b2ab6);
    QTest::newRow("62 bytes") << QByteArray(
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                              << Q_UINT64_C(0x7639d419de614eed);
    // Starts uninitialized, so the loop must fill every byte. The pattern repeats after 251 bytes,
    // which does not line up with blocks of a power of two, so a block skipped or read twice would
    // change the digest.
    QByteArray big(3 * 1024 * 1024 + 5, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i % 251);
    QTest::newRow("3 MiB and 5 bytes") << big << Q_UINT64_C(0xde63bbc05960a9c1);
}

// The digest of what a document read is kept in its journal: it must come out the same in the
// next run, whatever pieces the bytes come in, and read back from the file too.
void tst_FileChanges::digestIsTheSameInEveryRun()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, digest);
    const QString path = program.tempPath(QStringLiteral("digested.txt"));
    writeFile(path, bytes);
    FileChanges::DiskState state = FileChanges::Describe(path, bytes);
    QCOMPARE(state.digest, digest);
    ContentDigest inPieces;
    // Pieces of 13 bytes straddle the 32-byte stripes: 62 bytes arrive as four pieces of 13 and
    // one of 10. For empty input the loop does not run, and result() must give the empty digest by
    // itself.
    for (qsizetype at = 0; at < bytes.size(); at += 13)
        inPieces.add(QByteArrayView(bytes).sliced(at, qMin<qsizetype>(13, bytes.size() - at)));
    QCOMPARE(inPieces.result(), digest);
    // Another identity with the same bytes: the file's digest is read and matches.
    state.identity.modified -= 1;
    QCOMPARE(FileChanges::Compare(state, path), FileChanges::Change::None);
    // The identity was one step off before the call, so Compare() has itself brought the state up
    // to the file as it is now.
    QCOMPARE(state.identity, FileIdentity::of(path));
}

// The class with Q_OBJECT is declared in this .cpp file, so its moc file has to be included after
// it.
QTEST_MAIN(tst_FileChanges)
#include "tst_filechanges.moc"
