/*
 * Runs the File commands (New, Open, Save, Save As, Close and Exit) in the running program and
 * checks their dialogs, their messages and their results. The tests trigger menu actions or call
 * FileCommands directly, having queued answers in the fixture: fileAnswers for the file dialogs,
 * messageAnswers for the message boxes. The fixture records each request, so a test can compare
 * both what was asked and how often. Results are read from the captions, from DocStates by slot,
 * from the files on disk and from the stored list of recent files.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"
#include "UnreadableFile.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/files/SettingsStore.h"
#include "platform/text/TextBox.h"
#include "toolbar/Toolbar.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPointer>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// Reads the stored setting, not the menu. The tests look at number 1 for the file just used and
// compare with an empty string when nothing should have been recorded.
QString storedEntry(int number)
{
    return SettingsStore::Get(
        "Pelwick", "Recent Files", QStringLiteral("RecentFile%1").arg(number));
}

// Takes the caption as the window shows it, so for a file it is the path in capitals, not the path
// on disk. The break is "\n\r", in that order.
QString closePrompt(const QString &caption)
{
    return "The text in [" + caption + "] has changed.\n\rDo you want to save the changes?";
}

// Makes a later save fail while the file can still be read, so a test can compare its content
// afterwards.
void makeReadOnly(const QString &path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

class tst_FileCommands : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void newDocumentTakesTheLowestSlot();
    void openUsesTheDialogSettings();
    void openHonoursTheSizeLimit_data();
    void openHonoursTheSizeLimit();
    void openCancelledDoesNothing();
    void openOfAnUnreadableFileStillRecordsIt();
    void frameOpenBringsTheEditButtonsBack();
    void saveProposals_data();
    void saveProposals();
    void saveWritesToTheRealPathWithoutAsking();
    void saveAsCancelledWritesNothing();
    void saveAsRecordsEvenAFailedWrite();
    void closePromptAnswers_data();
    void closePromptAnswers();
    void closingUnmodifiedAsksNothing();
    void refusalKeepsTheFrameAndEveryDocument_data();
    void refusalKeepsTheFrameAndEveryDocument();
    void exitFromADocumentEndsAfterAsking();

private:
    frmNotePad *documentWithText(const QString &text);

    ProgramFixture program;
};

// Runs after each test and each data row. The exit test has already closed the frame by then, so
// end() has to cope with a program that is gone.
void tst_FileCommands::cleanup()
{
    QVERIFY(!program.unexpectedDialog);
    program.end();
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

// Types at the caret, which marks the document as modified. In a file just opened the caret is at
// the start, so "edited" typed before "old" gives "editedold". The program must be running with a
// document active.
frmNotePad *tst_FileCommands::documentWithText(const QString &text)
{
    frmNotePad *document = program.activeDocument();
    QTest::keyClicks(document->Text1, text);
    return document;
}

void tst_FileCommands::newDocumentTakesTheLowestSlot()
{
    program.start();
    frmNotePad *first = program.activeDocument();
    first->mnuFNew->trigger();
    frmNotePad *second = program.activeDocument();
    // Slots count from 1. The first document is plain "Untitled"; the second takes slot 2 and
    // shows the number.
    QCOMPARE(second->Caption(), QStringLiteral("Untitled:2"));
    QVERIFY(!DocStates[2].Modified);

    // A reused slot is not modified, whatever it was when it was freed.
    QTest::keyClicks(second->Text1, "x");
    program.messageAnswers << MessageBoxes::No;
    QVERIFY(second->closeWindow());
    // Closing with No leaves the flag set in the freed slot, so it is the next New that has to
    // clear it.
    QVERIFY(DocStates[2].Modified);
    // With the second window closed the first is active again, and slot 2 is the lowest free one.
    program.frame()->activeDocument()->mnuFNew->trigger();
    QCOMPARE(program.activeDocument()->Caption(), QStringLiteral("Untitled:2"));
    QVERIFY(!DocStates[2].Modified);
    QVERIFY(program.activeDocument()->Text1->Text().isEmpty());
    QCOMPARE(program.frame()->workspace()->subWindowList().size(), 2);
    // File > New leaves the flag alone; only File > Open through the dialog clears it.
    QVERIFY(!EditButtonsHidden);
}

void tst_FileCommands::openUsesTheDialogSettings()
{
    program.start();
    const QString path = program.tempPath("Open Me.txt");
    writeFile(path, "opened\r\n");
    // A name left from earlier use of the shared dialog. The command must clear it, so the request
    // below has an empty file name.
    program.frame()->CMDialog1.FileName = "left over";
    program.fileAnswers << path;
    program.activeDocument()->mnuFOpen->trigger();

    QCOMPARE(program.fileRequests.size(), 1);
    const FileDialog::Request &request = program.fileRequests[0];
    QCOMPARE(request.kind, FileDialog::Kind::Open);
    // Pairs of label and pattern separated by bars; the text files come first.
    QCOMPARE(request.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    QCOMPARE(request.defaultExt, QStringLiteral("TXT"));
    QCOMPARE(request.fileName, QString());
    QCOMPARE(program.activeDocument()->Caption(), path.toUpper());
    QCOMPARE(program.activeDocument()->Text1->Text(), QStringLiteral("opened\n"));
    // The list keeps the path as it was chosen, while the caption shows it in capitals.
    QCOMPARE(storedEntry(1), path);
}

// A size of -1 means the test writes no file. An empty message means the file opens; otherwise it
// is the expected prompt, with %1 standing for the path.
void tst_FileCommands::openHonoursTheSizeLimit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("message");
    // The limit itself is still allowed: 65,000 bytes open and 65,001 do not.
    QTest::newRow("65,000 bytes open") << "limit.txt" << 65000 << QString();
    QTest::newRow("65,001 bytes are too large")
        << "over.txt" << 65001 << "The file is too large to open.";
    QTest::newRow("a missing file has no length")
        << "missing.txt" << -1 << "Can't open file: %1\nThere is no such file.";
    QTest::newRow("a folder has no length of its own")
        << "folder" << -1 << "Can't open file: %1\nIt is a folder, not a file.";
#ifdef Q_OS_UNIX
    QTest::newRow("a pipe") << "fifo" << -1
                            << "Can't open file: %1\nIt is a pipe (FIFO), not a file.";
    // Its content never ends, so reading it until the end would not finish. The prompt is written
    // out in full because the name is already an absolute path.
    QTest::newRow("a device") << "/dev/zero" << -1
                              << "Can't open file: /dev/zero\nIt is a device, not a file.";
#endif
}

void tst_FileCommands::openHonoursTheSizeLimit()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, message);

    program.start();
    // Only /dev/zero comes as an absolute path; the other names are placed in the test's own
    // folder.
    const QString path = QDir::isAbsolutePath(name) ? name : program.tempPath(name);
    if (size >= 0)
        writeFile(path, QByteArray(size, 'x'));
    if (name == "folder")
        QDir(program.tempFolder()).mkdir(name);
#ifdef Q_OS_UNIX
    // Opening a pipe for reading normally blocks until something opens it for writing, so this row
    // would hang if the command simply opened the file.
    if (name == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    program.fileAnswers << path;
    // Queued only where a message is expected, so the rows that open a file have no answer
    // waiting.
    if (!message.isEmpty())
        program.messageAnswers << MessageBoxes::Ok;
    FileCommands::OpenFromDialog();

    if (message.isEmpty()) {
        QVERIFY(program.messages.isEmpty());
        QCOMPARE(program.activeDocument()->Caption(), path.toUpper());
        QCOMPARE(program.activeDocument()->Text1->textLength(), size);
        QCOMPARE(storedEntry(1), path);
        return;
    }
    QCOMPARE(program.messages.size(), 1);
    // The path goes after the colon, the reason on a line of its own.
    QCOMPARE(program.messages[0].prompt, message.contains("%1") ? message.arg(path) : message);
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkOnly));
    QCOMPARE(program.messages[0].title, QStringLiteral("MDI"));
    // The table has not grown: a refused file takes up no slot.
    QCOMPARE(DocumentTableBound(), 1);
    // A file refused for its size or its kind is not recorded, unlike one that turns out to be
    // unreadable, as a test below shows.
    QCOMPARE(storedEntry(1), QString());
}

void tst_FileCommands::openCancelledDoesNothing()
{
    program.start();
    // An empty optional stands for a dialog the user cancelled.
    program.fileAnswers << std::nullopt;
    FileCommands::OpenFromDialog();
    QCOMPARE(program.fileRequests.size(), 1);
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(DocumentTableBound(), 1);
    QCOMPARE(storedEntry(1), QString());
}

// The recent entry does not depend on the content being read: the file passes the checks of size
// and kind, is recorded, and then fails to open without taking a slot.
void tst_FileCommands::openOfAnUnreadableFileStillRecordsIt()
{
    program.start();
    const QString path = program.tempPath("secret.txt");
    writeFile(path, "secret");
    // Must stay alive until the command has run, so it is a named local and not a temporary.
    const UnreadableFile secret(path);
    program.fileAnswers << path;
    program.messageAnswers << MessageBoxes::Ok;
    FileCommands::OpenFromDialog();
    QCOMPARE(program.messages.size(), 1);
    // Windows, where the file is held open, adds why in its own words.
    QCOMPARE(program.messages[0].prompt.section('\n', 0, 0), "Can't open file: " + path);
    QCOMPARE(DocumentTableBound(), 1);
    QCOMPARE(storedEntry(1), path);
}

// The flag and the visible buttons are two separate states. Closing the last document hides the
// buttons and sets the flag; New brings back only the buttons, while Open from the dialog brings
// back the buttons and clears the flag.
void tst_FileCommands::frameOpenBringsTheEditButtonsBack()
{
    frmMDI *frame = program.start();
    QVERIFY(program.activeDocument()->closeWindow());
    QVERIFY(EditButtonsHidden);
    QVERIFY(!editButtonsVisible());

    // File > New shows the buttons but leaves the flag.
    frame->mnuFNew->trigger();
    QVERIFY(editButtonsVisible());
    QVERIFY(EditButtonsHidden);
    // Closes the document again so that Open also starts from hidden buttons.
    QVERIFY(program.activeDocument()->closeWindow());
    QVERIFY(!editButtonsVisible());

    const QString path = program.tempPath("back.txt");
    writeFile(path, "back\n");
    program.fileAnswers << path;
    frame->mnuFOpen->trigger();
    QVERIFY(editButtonsVisible());
    QVERIFY(!EditButtonsHidden);
    QCOMPARE(program.activeDocument()->Caption(), path.toUpper());
}

// The three ways to save an untitled document propose different names. The comparison is
// case-sensitive, so "Untitled.txt" and "untitled.txt" are not interchangeable.
void tst_FileCommands::saveProposals_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("Save") << "save"
                          << "";
    QTest::newRow("Save As") << "save as"
                             << "Untitled.txt";
    QTest::newRow("closing, Yes") << "close"
                                  << "untitled.txt";
}

void tst_FileCommands::saveProposals()
{
    QFETCH(QString, command);
    QFETCH(QString, proposal);

    program.start();
    frmNotePad *document = documentWithText("text");
    const QString path = program.tempPath("chosen.txt");
    // One answer is enough for each command, as each is expected to show the file dialog once.
    program.fileAnswers << path;
    if (command == "save") {
        document->mnuFSave->trigger();
    } else if (command == "save as") {
        document->mnuFSaveAs->trigger();
    } else {
        // Closing asks about the changes first; only this Yes leads on to the file dialog.
        program.messageAnswers << MessageBoxes::Yes;
        document->mnuFClose->trigger();
        QVERIFY(DocStates[1].Closed);
    }
    QCOMPARE(program.fileRequests.size(), 1);
    QCOMPARE(program.fileRequests[0].kind, FileDialog::Kind::Save);
    QCOMPARE(program.fileRequests[0].fileName, proposal);
    QCOMPARE(program.fileRequests[0].defaultExt, QStringLiteral("TXT"));
    // Only "text" was typed: the save ends the last line with the platform's line break.
    QCOMPARE(readFile(path), "text" + NativeBreak);
    QVERIFY(!DocStates[1].Modified);
    // Only Save As records the file.
    QCOMPARE(storedEntry(1), command == "save as" ? path : QString());
}

// The caption holds the path in capitals, so a save that took its name from there would write
// "MIXED CASE.TXT". The document's own path has to be used, and it also gives Save As its
// proposal.
void tst_FileCommands::saveWritesToTheRealPathWithoutAsking()
{
    program.start();
    const QString path = program.tempPath("Mixed Case.txt");
    writeFile(path, "old\r\n");
    program.fileAnswers << path;
    FileCommands::OpenFromDialog();
    frmNotePad *document = program.activeDocument();
    QTest::keyClicks(document->Text1, "new ");
    // Drops the request made by the Open above, so the check after the save sees only what the
    // save asked for.
    program.fileRequests.clear();

    document->mnuFSave->trigger();
    QVERIFY(program.fileRequests.isEmpty());
    // The "\r\n" comes from the opened file and is kept, whatever the platform's own line break
    // is.
    QCOMPARE(readFile(path), QByteArray("new old\r\n"));
    // The file keeps its name, also where names differing only in case are the same file.
    QCOMPARE(QDir(program.tempFolder())
                 .entryList(QDir::Files)
                 .filter("mixed case.txt", Qt::CaseInsensitive),
        QStringList {"Mixed Case.txt"});
    QCOMPARE(document->Caption(), path.toUpper());
    QVERIFY(!DocStates[document->slot()].Modified);

    // Save As starts on the same file.
    program.fileAnswers << std::nullopt;
    document->mnuFSaveAs->trigger();
    QCOMPARE(program.fileRequests.size(), 1);
    QCOMPARE(program.fileRequests[0].fileName, path);
}

void tst_FileCommands::saveAsCancelledWritesNothing()
{
    program.start();
    frmNotePad *document = documentWithText("unsaved");
    const QString settings = program.settingsFolder() + "/Pelwick.conf";
    // Listed before the command, so the comparison afterwards shows any file it might have
    // created.
    const QStringList files = QDir(program.tempFolder()).entryList(QDir::Files);
    program.fileAnswers << std::nullopt;
    document->mnuFSaveAs->trigger();
    QCOMPARE(program.fileRequests.size(), 1);
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(QDir(program.tempFolder()).entryList(QDir::Files), files);
    // No settings file exists at all, so the cancelled command recorded nothing in the recent
    // files.
    QVERIFY(!QFile::exists(settings));
    QVERIFY(DocStates[1].Modified);
    QCOMPARE(document->Caption(), QStringLiteral("Untitled"));
}

void tst_FileCommands::saveAsRecordsEvenAFailedWrite()
{
    program.start();
    frmNotePad *document = documentWithText("text");
    // The folder "missing" is not created, so the write has to fail.
    const QString path = program.tempPath("missing/x.txt");
    program.fileAnswers << path;
    program.messageAnswers << MessageBoxes::Ok;
    document->mnuFSaveAs->trigger();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkExclamation));
    // The document does not take over the new name when the write fails, and it stays modified,
    // yet the path is recorded.
    QCOMPARE(document->Caption(), QStringLiteral("Untitled"));
    QVERIFY(DocStates[1].Modified);
    QCOMPARE(storedEntry(1), path);
}

// The document column picks an untitled text, an opened file, or one made read-only after opening.
// In saveAnswer an empty string means no file dialog is expected, "cancel" cancels it, and
// anything else is the name to save under. The target and bytes columns give the file to read at
// the end and what it must hold.
void tst_FileCommands::closePromptAnswers_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAnswer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("bytes");

    // Streamed as int, the type the column is declared with.
    const int yes = MessageBoxes::Yes;
    const QByteArray old("old\r\n");
    QTest::newRow("No closes and saves nothing")
        << "untitled" << int(MessageBoxes::No) << "" << true << "file.txt" << old;
    QTest::newRow("Cancel keeps it open")
        << "untitled" << int(MessageBoxes::Cancel) << "" << false << "file.txt" << old;
    QTest::newRow("Yes saves under the chosen name")
        << "untitled" << yes << "saved.txt" << true << "saved.txt"
        << "edited" + NativeBreak;
    QTest::newRow("Yes, Save dialog cancelled, keeps it open")
        << "untitled" << yes << "cancel" << false << "file.txt" << old;
    // The typed text goes before the old content: "edited" and "old\r\n" give "editedold\r\n".
    QTest::newRow("Yes on a file saves it without asking")
        << "file" << yes << "" << true << "file.txt" << QByteArray("editedold\r\n");
    QTest::newRow("Yes, write failed, keeps it open")
        << "read-only file" << yes << "" << false << "file.txt" << old;
}

void tst_FileCommands::closePromptAnswers()
{
    QFETCH(QString, document);
    QFETCH(int, answer);
    QFETCH(QString, saveAnswer);
    QFETCH(bool, closes);
    QFETCH(QString, target);
    QFETCH(QByteArray, bytes);

    program.start();
    const QString file = program.tempPath("file.txt");
    // Written in every row, also for the untitled document, so the rows that must save nothing can
    // show that it was left alone.
    writeFile(file, "old\r\n");
    // A file left by another row would spoil the check at the end, which expects it only where
    // this row saved it.
    QFile::remove(program.tempPath("saved.txt"));
    if (document != "untitled") {
        program.fileAnswers << file;
        FileCommands::OpenFromDialog();
        program.fileRequests.clear();
        // Done after the open, so only the save meets the missing permission.
        if (document == "read-only file")
            makeReadOnly(file);
    }
    frmNotePad *window = documentWithText("edited");
    // Caption and slot are read before the close, after which the window may no longer exist.
    const QString caption = window->Caption();
    const int slot = window->slot();

    // The first answer is for the question about the changes. The read-only row needs an OK after
    // it, for the message that the write failed.
    program.messageAnswers << answer;
    if (saveAnswer == "cancel")
        program.fileAnswers << std::nullopt;
    else if (!saveAnswer.isEmpty())
        program.fileAnswers << program.tempPath(saveAnswer);
    if (document == "read-only file")
        program.messageAnswers << MessageBoxes::Ok;
    QCOMPARE(window->closeWindow(), closes);

    QCOMPARE(program.messages[0].prompt, closePrompt(caption));
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::YesNoCancelExclamation));
    // The close prompt has its own title, unlike the messages titled "MDI" when a file can't be
    // opened.
    QCOMPARE(program.messages[0].title, QStringLiteral("Tarmicon MDI Text Editor"));
    QCOMPARE(DocStates[slot].Closed, closes);
    // A close that was refused or failed must lose nothing: the document stays modified and
    // active, with the typed text in it.
    if (!closes) {
        QVERIFY(DocStates[slot].Modified);
        QCOMPARE(program.activeDocument(), window);
        QVERIFY(window->Text1->Text().startsWith(QStringLiteral("edited")));
    }
    QCOMPARE(readFile(program.tempPath(target)), bytes);
    QCOMPARE(QFile::exists(program.tempPath("saved.txt")), target == "saved.txt");
}

void tst_FileCommands::closingUnmodifiedAsksNothing()
{
    program.start();
    QVERIFY(program.activeDocument()->closeWindow());
    QVERIFY(program.messages.isEmpty());
    QVERIFY(DocStates[1].Closed);
}

// Three ways to stop the frame from closing. Each comes from the second of three documents, so
// there is one before it and one after it to check.
void tst_FileCommands::refusalKeepsTheFrameAndEveryDocument_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Yes, Save dialog cancelled") << "dialog cancelled";
    QTest::newRow("Yes, write failed") << "write failed";
}

void tst_FileCommands::refusalKeepsTheFrameAndEveryDocument()
{
    QFETCH(QString, refusal);

    frmMDI *frame = program.start();
    FileCommands::NewDocument();
    documentWithText("second");
    FileCommands::NewDocument();
    documentWithText("third");
    // In slot order: index 1 is the document in slot 2, the first one with changes.
    const QList<frmNotePad *> documents = OpenDocuments();
    QCOMPARE(documents.size(), 3);
    if (refusal == "write failed") {
        const QString file = program.tempPath("readonly.txt");
        writeFile(file, "kept\r\n");
        makeReadOnly(file);
        // Path and caption are set by hand, so the modified text belongs to a read-only file
        // without loading it, which would replace what was typed.
        documents[1]->document().setPath(file);
        documents[1]->setCaption(file.toUpper());
    }

    // The first document is not modified; the second refuses; the third is never asked.
    if (refusal == "cancel") {
        program.messageAnswers << MessageBoxes::Cancel;
    } else if (refusal == "dialog cancelled") {
        program.messageAnswers << MessageBoxes::Yes;
        program.fileAnswers << std::nullopt;
    } else {
        // Yes to saving the changes, then OK to the message that the write failed.
        program.messageAnswers << MessageBoxes::Yes << MessageBoxes::Ok;
    }
    QVERIFY(!frame->close());

    QCOMPARE(program.messages[0].prompt, closePrompt(documents[1]->Caption()));
    // Two messages only where the write fails; a third document that was asked as well would raise
    // the count.
    QCOMPARE(program.messages.size(), refusal == "write failed" ? 2 : 1);
    QVERIFY(frame->isVisible());
    QVERIFY(frmMDI::instance() == frame);
    QCOMPARE(OpenDocuments(), documents);
    // Includes the unmodified first document: although it had no objection, it must not be
    // unloaded before the others have agreed.
    for (frmNotePad *document : documents) {
        QVERIFY(document->isVisible());
        QVERIFY(!document->isUnloaded());
    }
    QVERIFY(DocStates[2].Modified);
    QVERIFY(DocStates[3].Modified);
}

void tst_FileCommands::exitFromADocumentEndsAfterAsking()
{
    program.start();
    FileCommands::NewDocument();
    frmNotePad *document = documentWithText("text");
    // Becomes null when the frame is deleted, so it can be tested after the exit, where a plain
    // pointer could dangle.
    QPointer<frmMDI> frame = program.frame();
    program.messageAnswers << MessageBoxes::No;
    document->mnuFExit->trigger();
    // The first document has no changes, so only the one with text asks.
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(!frame || !frame->isVisible());
    // The frame may be hidden at first and deleted later by the event loop, so the end of the
    // instance is waited for.
    QTRY_VERIFY(!frmMDI::instance());
}

QTEST_MAIN(tst_FileCommands)
#include "tst_filecommands.moc"
