/*
 * Desktop integration tests for the ways a file name reaches the program: the command line, a
 * later start, a drop, the dialogs, the recent list and the saved session, followed by the
 * keyboard shortcuts. Many tests run the frame inside the test process through the shared fixture,
 * queue answers for the message boxes and file dialogs first, act, then compare captions, messages
 * and settings. Others start the real executable with settings and socket folders of their own and
 * learn what it did from its exit and from the settings file it writes. Some mix the two, so that
 * a real later start knocks at a frame held inside the test. Each test begins with a fresh socket
 * folder and the same sample files, and ends by closing the fixture's program.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/CommandLine.h"
#include "app/FileArrivals.h"
#include "app/frmMDI.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/FileNames.h"
#include "platform/desktop/RunningInstance.h"
#include "platform/files/FileReading.h"
#include "platform/files/SettingsStore.h"
#include "platform/text/TextBox.h"
#include "recent/RecentFiles.h"
#include "resources/VersionInfo.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <future>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Action = CommandLine::Options::Action;

// Keeps the order of OpenDocuments(), which the tests rely on when they compare whole lists or
// take the last caption as the newest document.
QStringList captions()
{
    QStringList result;
    const QList<frmNotePad *> documents = OpenDocuments();
    for (const frmNotePad *document : documents)
        result << document->Caption();
    return result;
}

// Keeps the order in which the messages were shown, so one list comparison checks their number,
// wording and sequence together.
QStringList prompts(const QList<MessageBoxes::Request> &messages)
{
    QStringList result;
    for (const MessageBoxes::Request &message : messages)
        result << message.prompt;
    return result;
}

// One start of the real program with the given settings and runtime folders.
class ProgramProcess
{
public:
    // The process starts at once, so its settings and socket folders have to be in the environment
    // before start(). Two objects given the same runtime folder can find each other, while
    // separate config folders show which of them recorded a file.
    ProgramProcess(const QString &config, const QString &runtime, const QStringList &arguments,
        const QString &folder = QString())
    {
        // Without a folder the child starts in the test's own current folder. Callers that leave
        // it out pass full paths or no files, so only a relative name depends on it.
        process.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // The child gets windows without a display, so these tests also run on a machine that has
        // no screen.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // What the child writes to standard error appears in the test's own output, which helps
        // when a start fails.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(PELWICK_PROGRAM), arguments);
    }
    // A frame that is still open would outlive its test and keep the socket. Killing it gives it
    // no chance to tidy up, which staleSocketDoesNotBlockAStart uses on purpose.
    ~ProgramProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Whether it ended by itself with exit code 0.
    bool endsCleanly()
    {
        // Waits up to 20 seconds. waitForFinished() also returns false for a process already seen
        // to have finished, so ask once, while the end is still to come. The exit status is
        // checked beside the code because a crash has no meaningful exit code.
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    // False while the process is still starting, so a loop on this needs waitForStarted() first.
    // The state changes as events are handled, which the QTest waits take care of.
    bool isRunning() const { return process.state() == QProcess::Running; }

    // Public because some tests call waitForStarted() on it before they poll.
    QProcess process;
};

// Whether the program that keeps its settings in `config` recorded `path` as its newest recent
// file, which it does once it has opened the file.
bool recorded(const QString &config, const QString &path)
{
    // Looks in the raw bytes of the settings file, so the other program's store is read without
    // opening it here. Entry 1 is the newest, so a path is found only until a later file takes its
    // place.
    return readFile(config + QStringLiteral("/Pelwick.conf"))
        .contains("RecentFile1=" + path.toUtf8());
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row. init() and cleanup() run around each of those rows, not just around each
// slot.
class tst_Desktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandLineOpensTheFilesGiven_data();
    void commandLineOpensTheFilesGiven();
    void fileReadAheadOpensAsItIsNow_data();
    void fileReadAheadOpensAsItIsNow();
    void helpVersionAndBadOptionsEndWithoutAWindow_data();
    void helpVersionAndBadOptionsEndWithoutAWindow();
    void missingFileIsSavedWhereItWasNamed();
    void fifoAndDeviceGetTheOpenMessage();
    void fifoNamedFirstHoldsNothingUp_data();
    void fifoNamedFirstHoldsNothingUp();
    void laterStartHandsItsFilesToTheFirst();
    void staleSocketDoesNotBlockAStart();
    void newWindowStartsAFrameOfItsOwn();
    void filesWaitForAModalDialog();
    void closingFrameRefusesFilesAndKeepsThem();
    void refusalReachesTheLaterStart_data();
    void refusalReachesTheLaterStart();
    void exitingFrameLeavesTheNameToTheFrameThatTookIt();
    void droppedFilesOpen_data();
    void droppedFilesOpen();
    void droppedTextIsInserted();
    void nameThatIsNotUtf8IsRefusedByName_data();
    void nameThatIsNotUtf8IsRefusedByName();
    void nameNoFileCanHaveIsRefusedAtEveryDoor_data();
    void nameNoFileCanHaveIsRefusedAtEveryDoor();
    void droppedFilesElsewhereGetAMessage_data();
    void droppedFilesElsewhereGetAMessage();
    void anOpenFileBringsItsWindowForward_data();
    void anOpenFileBringsItsWindowForward();
    void shortcutsReachTheFocusedDocument_data();
    void shortcutsReachTheFocusedDocument();
    void frameShortcutsWorkWithoutDocuments();
    void redoKeys_data();
    void redoKeys();

private:
    // A test file's path as the program shows it, with the system's separators.
    QString path(const QString &name) const
    {
        return QDir::toNativeSeparators(program.tempPath(name));
    }
    // Sends the events of one whole drag to target. If accepted is given, it tells whether both
    // the entry and the drop were accepted.
    void sendDrop(QWidget *target, const QMimeData &data, bool *accepted = nullptr);

    // One fixture serves all the tests: start() opens its frame and cleanup() ends it, while its
    // temporary folder also holds the sample files.
    ProgramFixture program;
    // Replaced in init(), which deletes the folder of the test before along with any socket left
    // in it.
    std::unique_ptr<QTemporaryDir> runtime;
};

void tst_Desktop::init()
{
    // Every test has a socket folder of its own, as the tests run side by side.
    runtime = std::make_unique<QTemporaryDir>();
    // Set for the test process itself, so a server made here and RunningInstance::ServerName() use
    // the same folder that is handed to the started programs.
    qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    writeFile(path(QStringLiteral("a.txt")), "alpha\n");
    // Over the File > Open limit: a file named from outside opens at any size.
    writeFile(path(QStringLiteral("big.txt")), QByteArray(70000, 'b'));
    // The folder has to exist before c.txt can be written into it. mkpath() also succeeds when it
    // is there already.
    QDir(program.tempFolder()).mkpath(QStringLiteral("sub"));
    writeFile(path(QStringLiteral("sub/c.txt")), "gamma\n");
}

void tst_Desktop::cleanup()
{
    // The program ends before the check below, which then finds any window that a test left
    // behind.
    program.end();
    // Several tests need new.txt to be missing when they begin, and
    // missingFileIsSavedWhereItWasNamed really writes it.
    QFile::remove(path(QStringLiteral("new.txt")));
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

void tst_Desktop::commandLineOpensTheFilesGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("opened"); // names in the test folder, "Untitled" as it is
    QTest::addColumn<QStringList>("cannotOpen"); // folders
    QTest::addColumn<QString>("newestRecent");

    // With no file named, a start shows one empty document and puts nothing in the recent list.
    QTest::newRow("none") << QStringList() << QStringList {"Untitled"} << QStringList() << "";
    QTest::newRow("files") << QStringList {"a.txt", "big.txt"} << QStringList {"a.txt", "big.txt"}
                           << QStringList() << "big.txt";
    // A name without a file still opens a document under that name, but it does not enter the
    // recent list until there is a file.
    QTest::newRow("missing file") << QStringList {"new.txt"} << QStringList {"new.txt"}
                                  << QStringList() << "";
    // The folder is refused with a message and the file after it still opens, so one bad name does
    // not stop the rest.
    QTest::newRow("directory") << QStringList {"sub", "a.txt"} << QStringList {"a.txt"}
                               << QStringList {"sub"} << "a.txt";
    QTest::newRow("only a directory")
        << QStringList {"sub"} << QStringList {"Untitled"} << QStringList {"sub"} << "";
    // The dots are resolved before the caption is made: "./sub/../a.txt" gives the caption of
    // a.txt.
    QTest::newRow("relative names")
        << QStringList {"sub/c.txt", "./sub/../a.txt"} << QStringList {"sub/c.txt", "a.txt"}
        << QStringList() << "a.txt";
    // "fusion" is the value of -style. If the option were not recognised together with its value,
    // "fusion" would turn up as a second document.
    QTest::newRow("toolkit option") << QStringList {"-style", "fusion", "a.txt"}
                                    << QStringList {"a.txt"} << QStringList() << "a.txt";
    // After "--" a word is a file name even if it looks like an option, so newWindow stays false
    // and a missing file called "--new-window" is opened.
    QTest::newRow("--") << QStringList {"--", "--new-window"} << QStringList {"--new-window"}
                        << QStringList() << "";
    // The test folder's own name lets the third spelling go up one level and come back:
    // "../<folder>/a.txt" is a.txt again.
    const QString folder = QFileInfo(program.tempFolder()).fileName();
    QTest::newRow("one file named three ways")
        << QStringList {"a.txt", "./a.txt", "../" + folder + "/a.txt"} << QStringList {"a.txt"}
        << QStringList() << "a.txt";
    // Two names for a file that does not exist yet must also meet in one document, so the match
    // cannot depend on a file being there.
    QTest::newRow("one new file named twice") << QStringList {"new.txt", "sub/../new.txt"}
                                              << QStringList {"new.txt"} << QStringList() << "";
}

void tst_Desktop::commandLineOpensTheFilesGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, cannotOpen);
    QFETCH(QString, newestRecent);

    // The first argument stands for the program's name, as in argv. The folder is what relative
    // names are resolved against, and it is passed in because the current folder changes during
    // start-up.
    const CommandLine::Options options
        = CommandLine::Parse(QStringList {"pelwick"} + arguments, program.tempFolder());
    QCOMPARE(options.action, Action::Run);
    QVERIFY(!options.newWindow);
    program.start();
    // Start-up has moved to the program's folder: the names were taken from the start folder.
    QVERIFY(QDir::currentPath() != QDir(program.tempFolder()).absolutePath());
    // One answer for each message expected. The prompts and unexpectedDialog are checked further
    // down, so both a missing and an extra message show.
    for (int i = 0; i < cannotOpen.size(); ++i)
        program.messageAnswers.enqueue(MessageBoxes::Ok);
    FileArrivals::Open(options.files);

    QStringList expected;
    // A named document's caption is its full path in upper case, while an unnamed one shows
    // "Untitled" unchanged.
    for (const QString &name : std::as_const(opened))
        expected << (name == QLatin1String("Untitled") ? name : path(name).toUpper());
    QCOMPARE(captions(), expected);
    QStringList messages;
    // The message shows the cleaned path in its own letter case, unlike the caption.
    for (const QString &name : std::as_const(cannotOpen))
        messages << QStringLiteral("Can't open file: ")
                + QDir::toNativeSeparators(QDir::cleanPath(path(name)))
                + QStringLiteral("\nIt is a folder, not a file.");
    QCOMPARE(prompts(program.messages), messages);
    QVERIFY(!program.unexpectedDialog);
    // The expected value is a full path, so the row's short name is expanded, and an empty entry
    // stands for nothing recorded.
    QCOMPARE(SettingsStore::Get("Pelwick", "Recent Files", "RecentFile1"),
        newestRecent.isEmpty() ? QString() : path(newestRecent));
    // The last file named ends up active and counts as unmodified, since loading text into the box
    // is no edit by the user. When names repeat, the list has one entry and that document is the
    // one checked.
    if (!opened.contains(QStringLiteral("Untitled"))) {
        QCOMPARE(program.activeDocument()->Caption(), expected.last());
        QCOMPARE(DocStates[program.activeDocument()->slot()].Modified, false);
    }
}

void tst_Desktop::fileReadAheadOpensAsItIsNow_data()
{
    // An empty value means that the file is left alone after it was read ahead.
    QTest::addColumn<QByteArray>("writtenSince");
    QTest::newRow("unchanged") << QByteArray();
    // The later content also differs in length, 20 bytes against 11, so a stale reading could not
    // pass for it.
    QTest::newRow("written again since") << QByteArray("written again since\n");
}

void tst_Desktop::fileReadAheadOpensAsItIsNow()
{
    QFETCH(QByteArray, writtenSince);

    // Start-up reads the first file named while it makes the window.
    const QString file = path("ahead.txt");
    writeFile(file, "read ahead\n");
    // Comes before the frame is made, the same order as a real start, so the reading runs while
    // start() is busy.
    FileReading::readAhead(file);
    program.start();
    // Time for the reading to end first, which is where the file's change would go unseen.
    QTest::qWait(100);
    if (!writtenSince.isEmpty())
        writeFile(file, writtenSince);
    FileArrivals::Open({file});
    // Lets go of the reading once the files are open, so nothing of it is left for the next row.
    FileReading::dropReadAhead();
    QCOMPARE(program.activeDocument()->Caption(), file.toUpper());
    // Checks the content and not just the caption: the second row would show "read ahead" here if
    // the early reading were used without a look at the file as it is now.
    QCOMPARE(program.activeDocument()->Text1->Text(),
        QString::fromLatin1(writtenSince.isEmpty() ? "read ahead\n" : writtenSince));
    QVERIFY(!DocStates[program.activeDocument()->slot()].Modified);
}

// A row with an empty "out" is an error case. The test then expects nothing on standard output and
// both the message and the usage on standard error.
void tst_Desktop::helpVersionAndBadOptionsEndWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--help") << QStringList {"--help"} << 0 << "--new-window"
                            << "";
    // A file beside -h is ignored: the help is printed and the program ends with 0.
    QTest::newRow("-h") << QStringList {"-h", "a.txt"} << 0 << "[FILE...]"
                        << "";
    QTest::newRow("--version") << QStringList {"--version"} << 0 << "pelwick 1."
                               << "";
    // The copyright line is LICENSE's, the holder the one named everywhere.
    QTest::newRow("--version: copyright and license")
        << QStringList {"--version"} << 0
        << "\n" PELWICK_LEGAL_COPYRIGHT "\nLicense: MIT <https://opensource.org/licenses/MIT>\n"
        << "";
#ifdef Q_OS_WIN
    // The Windows way of asking for help, which is no file name.
    QTest::newRow("/?") << QStringList {"/?"} << 0 << "[FILE...]"
                        << "";
#endif
    // Mistakes in the options end with exit code 2, and the file named beside them is not opened.
    QTest::newRow("unknown option") << QStringList {"--bogus", "a.txt"} << 2 << ""
                                    << "Unknown option 'bogus'";
    // The option stands last, so there is no word left for its value. In "-style a.txt" the file
    // name would have been taken as the value.
    QTest::newRow("option missing its value") << QStringList {"a.txt", "-style"} << 2 << ""
                                              << "Missing value after '-style'";
}

void tst_Desktop::helpVersionAndBadOptionsEndWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // The real program: no display at all, so a window could not even be tried.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these set, a start that tried to open a window might still succeed, and the test would
    // not notice that a display was needed.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(program.tempFolder());
    process.start(QStringLiteral(PELWICK_PROGRAM), arguments);
    QVERIFY(process.waitForFinished(20000));
    // A crash would also end the process, so the normal exit is checked before its code means
    // anything.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString standardOut = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString standardErr = QString::fromLocal8Bit(process.readAllStandardError());
    // Output meant for the user goes to one stream and errors to the other, and the stream not in
    // use must stay empty, so a script can rely on either.
    if (out.isEmpty()) {
        QVERIFY2(standardOut.isEmpty(), qPrintable(standardOut));
        QVERIFY2(standardErr.contains(err), qPrintable(standardErr));
        QVERIFY2(standardErr.contains(QStringLiteral("Usage: ")), qPrintable(standardErr));
    } else {
        QVERIFY2(standardOut.contains(out), qPrintable(standardOut));
        QVERIFY2(standardErr.isEmpty(), qPrintable(standardErr));
    }
}

void tst_Desktop::missingFileIsSavedWhereItWasNamed()
{
    program.start();
    const QString name = path(QStringLiteral("new.txt"));
    FileArrivals::Open({name});
    frmNotePad *document = program.activeDocument();
    QCOMPARE(document->Caption(), name.toUpper());
    // Opening a missing name creates no file. The file appears with the first save.
    QVERIFY(!QFile::exists(name));
    QVERIFY(focusText(document));
    QTest::keyClicks(document->Text1, QStringLiteral("typed"));
    document->mnuFSave->trigger();
    // The document already has its name from the start, so Save writes there without asking for
    // one.
    QVERIFY(program.fileRequests.isEmpty());
    // The saved text ends with a line break although none was typed: "typed" is written as "typed"
    // and the native break.
    QCOMPARE(readFile(name), "typed" + NativeBreak);
    QCOMPARE(DocStates[document->slot()].Modified, false);
}

void tst_Desktop::fifoAndDeviceGetTheOpenMessage()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs and device files are Unix's");
#else
    const QString fifo = path(QStringLiteral("fifo"));
    // mkfifo() fails if the name exists, so whatever an interrupted run left is removed first.
    QFile::remove(fifo);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString unreadable = path(QStringLiteral("unreadable.txt"));
    writeFile(unreadable, "secret\n");
    // The file keeps write permission alone, so reading is refused to an ordinary user. Root is
    // not held back by these bits, so the test needs an ordinary account.
    QVERIFY(QFile::setPermissions(unreadable, QFile::WriteOwner));
    program.start();
    // Three of the four names are refused, one message each. a.txt stands last to show that the
    // opening goes on after them.
    for (int i = 0; i < 3; ++i)
        program.messageAnswers.enqueue(MessageBoxes::Ok);
    FileArrivals::Open({fifo, QStringLiteral("/dev/null"), unreadable, path("a.txt")});
    // A pipe and a device say what they are; the file without read permission is only refused.
    QCOMPARE(prompts(program.messages),
        (QStringList {QStringLiteral("Can't open file: ") + fifo
                + QStringLiteral("\nIt is a pipe (FIFO), not a file."),
            QStringLiteral("Can't open file: /dev/null\nIt is a device, not a file."),
            QStringLiteral("Can't open file: ") + unreadable}));
    QCOMPARE(captions(), QStringList {path("a.txt").toUpper()});
    QFile::remove(fifo);
    QFile::remove(unreadable);
#endif
}

void tst_Desktop::fifoNamedFirstHoldsNothingUp_data()
{
    // The link row makes sure that the kind of file is taken from what the link leads to and not
    // from the link itself.
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("a FIFO") << false;
    QTest::newRow("a link to a FIFO") << true;
}

// Start-up reads the first file named ahead, on a thread of its own, and waits for that reading
// once the files are open. A FIFO's reading would wait for a writer, for ever: it is not read
// ahead, and start-up goes on after its message.
void tst_Desktop::fifoNamedFirstHoldsNothingUp()
{
#ifndef Q_OS_UNIX
    QSKIP("FIFOs are Unix's");
#else
    QFETCH(bool, throughLink);
    const QString fifo = path(QStringLiteral("fifo"));
    const QString named = throughLink ? path(QStringLiteral("fifo link")) : fifo;
    // Both names go first, since mkfifo() and QFile::link() fail on a name that exists. In the row
    // without a link they are the same name, and the second removal does nothing.
    QFile::remove(fifo);
    QFile::remove(named);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (throughLink)
        QVERIFY(QFile::link(fifo, named));

    // In start-up's order.
    FileReading::readAhead(named);
    program.start();
    program.messageAnswers.enqueue(MessageBoxes::Ok);
    FileArrivals::Open({named, path("a.txt")});
    QCOMPARE(prompts(program.messages),
        QStringList {QStringLiteral("Can't open file: ") + named
            + QStringLiteral("\nIt is a pipe (FIFO), not a file.")});
    QCOMPARE(captions(), QStringList {path("a.txt").toUpper()});
    // dropReadAhead() waits for a reading in progress. On a thread of its own it can be given 10
    // seconds, where a direct call would hang the whole test run if the FIFO were being read.
    std::future<void> dropped
        = std::async(std::launch::async, [] { FileReading::dropReadAhead(); });
    const bool waits = dropped.wait_for(std::chrono::seconds(10)) == std::future_status::timeout;
    // A future from std::async waits in its destructor, so leaving the test now would hang as
    // well. Opening the write end succeeds because the stuck reader holds the other one, and
    // closing it gives that reader the end of the file.
    if (waits) {
        // A writer that comes and goes ends the reading, and so the test.
        ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
        dropped.wait();
    }
    // Checked after the release above, because a failing QVERIFY2 returns from the test at once.
    QVERIFY2(!waits, "start-up waits for a reading of the FIFO");
    QFile::remove(named);
    QFile::remove(fifo);
#endif
}

void tst_Desktop::laterStartHandsItsFilesToTheFirst()
{
#ifdef Q_OS_WIN
    QSKIP("The started programs are given their store and socket folders through XDG_CONFIG_HOME "
          "and XDG_RUNTIME_DIR; on Windows the store is the registry and the socket a named pipe");
#endif
    QTemporaryDir config;
    ProgramProcess first(config.path(), runtime->path(), {path("a.txt")});
    // Once the file is recorded the first program is up with its frame, and the second start can
    // no longer win the name from it.
    QTRY_VERIFY_WITH_TIMEOUT(recorded(config.path(), path("a.txt")), 20000);
    QVERIFY(QFileInfo::exists(RunningInstance::ServerName()));

    // The relative name and the working folder belong to the second start, so the name has to be
    // made complete before it is handed over. The first program runs in another folder.
    ProgramProcess second(
        config.path(), runtime->path(), {QStringLiteral("sub/c.txt")}, program.tempFolder());
    // A start that had opened a frame of its own would still be running. Ending with code 0 shows
    // that its file was handed over.
    QVERIFY(second.endsCleanly());
    QTRY_VERIFY_WITH_TIMEOUT(recorded(config.path(), path("sub/c.txt")), 20000);

    // Without files a later start only brings the frame forward.
    ProgramProcess third(config.path(), runtime->path(), {});
    QVERIFY(third.endsCleanly());
    // The first program is still there after both later starts, so it was neither replaced nor
    // ended by them.
    QVERIFY(first.isRunning());
}

void tst_Desktop::staleSocketDoesNotBlockAStart()
{
#ifdef Q_OS_WIN
    QSKIP("The started programs are given their store and socket folders through XDG_CONFIG_HOME "
          "and XDG_RUNTIME_DIR; on Windows the store is the registry and the socket a named pipe");
#endif
    QTemporaryDir config;
    {
        // Waiting for the socket makes sure that there is one to leave behind when the block ends
        // and the destructor kills the program.
        ProgramProcess died(config.path(), runtime->path(), {});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(RunningInstance::ServerName()), 20000);
    } // killed: its socket stays behind
    // The premise of the test: the socket's file is there although no program listens on it.
    QVERIFY(QFileInfo::exists(RunningInstance::ServerName()));

    ProgramProcess first(config.path(), runtime->path(), {path("a.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(recorded(config.path(), path("a.txt")), 20000);
    // It opened the file and keeps running, so it did not mistake the dead socket for a frame that
    // would take its file.
    QVERIFY(first.isRunning());
    // Shows that the restarted program took the name over as well: this start finds it and ends
    // after handing over its file.
    ProgramProcess second(config.path(), runtime->path(), {path("big.txt")});
    QVERIFY(second.endsCleanly());
    QTRY_VERIFY_WITH_TIMEOUT(recorded(config.path(), path("big.txt")), 20000);
}

void tst_Desktop::newWindowStartsAFrameOfItsOwn()
{
#ifdef Q_OS_WIN
    QSKIP("The started programs are given their store and socket folders through XDG_CONFIG_HOME "
          "and XDG_RUNTIME_DIR; on Windows the store is the registry and the socket a named pipe");
#endif
    // With two settings folders, the place where a file is recorded tells which of the two frames
    // opened it.
    QTemporaryDir firstConfig;
    QTemporaryDir ownConfig;
    ProgramProcess first(firstConfig.path(), runtime->path(), {path("a.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(recorded(firstConfig.path(), path("a.txt")), 20000);

    // The runtime folder is the first frame's, so this start could reach that frame. It opens its
    // own because of the option.
    ProgramProcess own(ownConfig.path(), runtime->path(), {"--new-window", path("big.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(recorded(ownConfig.path(), path("big.txt")), 20000);
    QVERIFY(own.isRunning());

    // Later starts still go to the first frame.
    ProgramProcess later(ownConfig.path(), runtime->path(), {path("sub/c.txt")});
    QVERIFY(later.endsCleanly());
    QTRY_VERIFY_WITH_TIMEOUT(recorded(firstConfig.path(), path("sub/c.txt")), 20000);
    // The second frame's newest file is unchanged, so the later start reached the first frame
    // alone.
    QVERIFY(recorded(ownConfig.path(), path("big.txt")));
}

void tst_Desktop::filesWaitForAModalDialog()
{
    frmMDI *frame = program.start();
    FileArrivals arrivals;
    QDialog dialog(frame);
    // A modal dialog shown without exec() lets the test go on while the frame is blocked.
    dialog.setModal(true);
    dialog.show();
    QVERIFY(QApplication::activeModalWidget() == &dialog);
    // True means that the names were taken, not that the files are open: they wait in the object
    // until the dialog has gone.
    QVERIFY(arrivals.Receive({path("a.txt")}));
    // Gives a wrong early opening the time to happen. Without the wait, the check after it would
    // pass whatever the code does.
    QTest::qWait(300);
    QCOMPARE(captions(), QStringList {"Untitled"});
    QVERIFY(arrivals.hasPending());
    dialog.close();
    // The untouched "Untitled" document gives way to the file, so one caption is expected and not
    // two.
    QTRY_COMPARE(captions(), QStringList {path("a.txt").toUpper()});
    QVERIFY(!arrivals.hasPending());
}

void tst_Desktop::closingFrameRefusesFilesAndKeepsThem()
{
    frmMDI *frame = program.start();
    FileArrivals arrivals;
    // The typed letter makes the document modified, so closing the frame asks whether to save. It
    // also keeps the document from giving way to the file that arrives later.
    QVERIFY(focusText(program.activeDocument()));
    QTest::keyClicks(program.activeDocument()->Text1, QStringLiteral("x"));
    // While the frame asks whether to save, another start's files are not taken; the other start
    // then opens them in a frame of its own.
    bool taken = true;
    // Runs while the save question is on the screen, the moment when the frame may be about to go.
    program.whileMessageShown = [&] { taken = arrivals.Receive({path("a.txt")}); };
    // Cancel keeps the frame open, which is why close() returns false.
    program.messageAnswers.enqueue(MessageBoxes::Cancel);
    QVERIFY(!frame->close());
    QVERIFY(!taken);
    // A refused name must not be kept either. Otherwise the file would open here as well as in the
    // other start's frame.
    QVERIFY(!arrivals.hasPending());
    // The function refers to local variables of this test, so it must not be left in the fixture.
    program.whileMessageShown = nullptr;
    // Once the frame stays, it takes them again.
    QVERIFY(arrivals.Receive({path("a.txt")}));
    QTRY_COMPARE(captions().size(), 2);
    QCOMPARE(captions().last(), path("a.txt").toUpper());
}

void tst_Desktop::refusalReachesTheLaterStart_data()
{
    // Tells which of the two steps of the hand-over says no: the question whether files are taken,
    // or the delivery itself.
    QTest::addColumn<bool>("refusedAtOnce");
    // The frame is asking whether to save as the start knocks.
    QTest::newRow("closing when asked") << true;
    // The frame said it takes the files, then began closing before the start confirmed.
    QTest::newRow("closing after it said yes") << false;
}

void tst_Desktop::refusalReachesTheLaterStart()
{
#ifdef Q_OS_WIN
    QSKIP("The later start is a real program, whose opened file shows in the store XDG_CONFIG_HOME "
          "gives it; on Windows its store would be the user's own registry key");
#endif
    QFETCH(bool, refusedAtOnce);
    frmMDI *frame = program.start();
    // Declared before the server, whose functions refer to it. Locals go in reverse order, so the
    // server ends first.
    FileArrivals arrivals;
    // The first function answers whether files are taken, the second receives them and tells
    // whether they were. In the second row the first says yes even while the frame closes, so
    // Receive() alone is left to refuse.
    InstanceServer server([&] { return refusedAtOnce ? arrivals.IsTaking() : true; },
        [&](const QStringList &files) { return arrivals.Receive(files); });
    QVERIFY(server.listen());
    QVERIFY(focusText(program.activeDocument()));
    QTest::keyClicks(program.activeDocument()->Text1, QStringLiteral("x"));

    // A real later start, refused, must open the file in a frame of its own rather than end as
    // if it had handed it over.
    QTemporaryDir ownConfig;
    bool ownFrame = false;
    // The process lives inside this function and is killed when it returns, so its frame is gone
    // before the question is answered.
    program.whileMessageShown = [&] {
        ProgramProcess later(ownConfig.path(), runtime->path(), {path("a.txt")});
        later.process.waitForStarted();
        QDeadlineTimer deadline(20000);
        // The wait runs the event loop, which the server in this process needs in order to answer.
        // The loop ends early if the later start ends, as that is already the failure looked for.
        while (!deadline.hasExpired() && later.isRunning()
            && !recorded(ownConfig.path(), path("a.txt")))
            QTest::qWait(20);
        // Both are needed: the file recorded in its own store shows that it opened it, and still
        // running shows that it did not end as after a hand-over.
        ownFrame = later.isRunning() && recorded(ownConfig.path(), path("a.txt"));
    };
    program.messageAnswers.enqueue(MessageBoxes::Cancel);
    QVERIFY(!frame->close());
    program.whileMessageShown = nullptr;
    QVERIFY(ownFrame);
    // Nothing arrived here, now or later.
    QTest::qWait(100);
    // One document, the one typed into, so the refused file did not open here after the later
    // start had taken it.
    QCOMPARE(OpenDocuments().size(), 1);
    QVERIFY(!arrivals.hasPending());
}

// A frame that refused a start as it closed, and ended after that start took the name for a
// frame of its own, leaves the new frame's socket where it is: a third start reaches that frame.
void tst_Desktop::exitingFrameLeavesTheNameToTheFrameThatTookIt()
{
#ifdef Q_OS_WIN
    QSKIP(
        "The later starts are real programs, whose opened files show in the store "
        "XDG_CONFIG_HOME gives them; on Windows their store would be the user's own registry key");
#endif
    frmMDI *frame = program.start();
    FileArrivals arrivals;
    // Held by pointer so that it can end in the middle of the test, as it would when the first
    // program exits.
    auto server = std::make_unique<InstanceServer>([&] { return arrivals.IsTaking(); },
        [&](const QStringList &files) { return arrivals.Receive(files); });
    QVERIFY(server->listen());
    QVERIFY(focusText(program.activeDocument()));
    QTest::keyClicks(program.activeDocument()->Text1, QStringLiteral("x"));

    QTemporaryDir successorConfig;
    // Outlives the function below, because the new frame has to keep running for the rest of the
    // test.
    std::unique_ptr<ProgramProcess> successor;
    program.whileMessageShown = [&] {
        successor = std::make_unique<ProgramProcess>(
            successorConfig.path(), runtime->path(), QStringList {path("a.txt")});
        successor->process.waitForStarted();
        // The new frame must be open before the question is answered, so that it has taken the
        // name while the first server still exists.
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && successor->isRunning()
            && !recorded(successorConfig.path(), path("a.txt")))
            QTest::qWait(20);
    };
    program.messageAnswers.enqueue(MessageBoxes::Cancel);
    QVERIFY(!frame->close());
    program.whileMessageShown = nullptr;
    QVERIFY(successor && successor->isRunning());
    QVERIFY(recorded(successorConfig.path(), path("a.txt")));

    // The first frame's program ends.
    server.reset();
    QVERIFY(QFileInfo::exists(RunningInstance::ServerName()));
    QTemporaryDir thirdConfig;
    // Given a third settings folder, so a file opened in a frame of its own would be recorded
    // there and not in the successor's store.
    ProgramProcess third(thirdConfig.path(), runtime->path(), {path("sub/c.txt")});
    QVERIFY(third.endsCleanly());
    QTRY_VERIFY_WITH_TIMEOUT(recorded(successorConfig.path(), path("sub/c.txt")), 20000);
    QVERIFY(!recorded(thirdConfig.path(), path("sub/c.txt")));
    QVERIFY(successor->isRunning());
}

// Follows the order of a real drag: enter, move, drop. The events carry a pointer to the data,
// which is enough here because sendEvent() returns after they are handled. Files may open later,
// so callers wait for the result.
void tst_Desktop::sendDrop(QWidget *target, const QMimeData &data, bool *accepted)
{
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Both answers count, since a desktop does not offer the drop to a widget that refused the
    // entry.
    if (accepted)
        *accepted = enter.isAccepted() && drop.isAccepted();
}

void tst_Desktop::droppedFilesOpen_data()
{
    // Three places to let go of the files. They must give the same result, whether or not there is
    // a document under the pointer.
    QTest::addColumn<QString>("target");
    QTest::newRow("text box") << "text box";
    QTest::newRow("workspace") << "workspace";
    QTest::newRow("frame") << "frame";
}

void tst_Desktop::droppedFilesOpen()
{
    QFETCH(QString, target);
    frmMDI *frame = program.start();
    frmNotePad *document = program.activeDocument();
    // The text box and the workspace are scroll areas, whose viewport lies under the pointer and
    // gets the drop. The cast gives the three choices one common type.
    QWidget *widget = target == QLatin1String("text box") ? document->Text1->viewport()
        : target == QLatin1String("workspace")            ? frame->workspace()->viewport()
                                                          : static_cast<QWidget *>(frame);
    // As file managers send them: a list of addresses, also offered as text.
    QMimeData data;
    const QList<QUrl> urls {
        QUrl::fromLocalFile(path("a.txt")), QUrl::fromLocalFile(path("big.txt"))};
    data.setUrls(urls);
    // With the text present, a text box that looked at it first would insert the addresses and not
    // open the files. The empty text checked below rules that out.
    data.setText(urls.first().toString() + QLatin1Char('\n') + urls.last().toString());
    bool accepted = false;
    sendDrop(widget, data, &accepted);
    QVERIFY(accepted);
    // The empty document stays this time. Compare filesWaitForAModalDialog, where a file from
    // another start takes its place.
    QTRY_COMPARE(
        captions(), (QStringList {"Untitled", path("a.txt").toUpper(), path("big.txt").toUpper()}));
    QCOMPARE(document->Text1->Text(), QString());
    QCOMPARE(DocStates[document->slot()].Modified, false);
    // The files open in the order of the list, so the last one is the newest recent file.
    QCOMPARE(SettingsStore::Get("Pelwick", "Recent Files", "RecentFile1"), path("big.txt"));
}

// The counterpart of droppedFilesOpen: data with text and no addresses goes into the document, and
// no window is opened.
void tst_Desktop::droppedTextIsInserted()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    sendDrop(document->Text1->viewport(), data);
    QTRY_COMPARE(document->Text1->Text(), QStringLiteral("dropped"));
    QCOMPARE(captions(), QStringList {"Untitled"});
}

void tst_Desktop::nameThatIsNotUtf8IsRefusedByName_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("command line") << "command line";
    QTest::newRow("handed over") << "handed over";
    QTest::newRow("dropped") << "dropped";
}

// "caf\xe9.txt", an old Latin-1 name: neither an empty document nor a lookalike file, but a
// message naming the file as the shell writes it.
void tst_Desktop::nameThatIsNotUtf8IsRefusedByName()
{
#ifndef Q_OS_UNIX
    QSKIP("Only Unix file names can be bytes that are not text");
#else
    QFETCH(QString, way);
    const QByteArray folder = QFile::encodeName(program.tempFolder());
    const QByteArray raw = folder + "/caf\xe9.txt";
    // Made with the system's own call, because QFile takes a QString and could not pass this lone
    // byte on unchanged.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "real\n", 5), 5);
    ::close(fd);
    // Taken after the file is made, so the comparison at the end shows whether the program created
    // or removed anything.
    const QStringList before = QDir(program.tempFolder()).entryList(QDir::Files);
    frmMDI *frame = program.start();
    FileArrivals arrivals;
    program.messageAnswers.enqueue(MessageBoxes::Ok);
    if (way == QLatin1String("command line")) {
        char programName[] = "pelwick";
        // argv holds pointers to writable characters, so the name and the program's name are put
        // in local arrays.
        QByteArray name = raw;
        char *argv[] = {programName, name.data()};
        const CommandLine::Options options
            = CommandLine::Parse(CommandLine::Arguments(2, argv), QDir::currentPath());
        QCOMPARE(options.files.size(), 1);
        FileArrivals::Open(options.files);
    } else if (way == QLatin1String("handed over")) {
        QVERIFY(arrivals.Receive({FileNames::fromSystem(raw)}));
    } else {
        QMimeData data;
        // The byte travels as "%E9" in the address, with the slashes left as they are. Decoded it
        // is no valid UTF-8, the same state as in the other two ways.
        data.setUrls({QUrl::fromEncoded("file://" + raw.toPercentEncoding("/"))});
        sendDrop(frame->workspace()->viewport(), data);
    }
    QTRY_COMPARE(program.messages.size(), 1);
    // The byte 0xE9 is 351 in octal. The quoting closes the first quoted part after "caf", adds
    // $'\351' and opens a new part for ".txt", which the shell joins into one word.
    const QString quoted
        = QStringLiteral("'") + program.tempFolder() + QStringLiteral("/caf'$'\\351''.txt'");
    // The first line carries the name and the reason follows it, so the two are checked apart.
    QCOMPARE(program.messages[0].prompt.section(QLatin1Char('\n'), 0, 0),
        QStringLiteral("Can't open file: ") + quoted);
    QVERIFY(program.messages[0].prompt.contains(QStringLiteral("not valid UTF-8")));
    QCOMPARE(captions(), QStringList {"Untitled"});
    QCOMPARE(QDir(program.tempFolder()).entryList(QDir::Files), before);
    // The shell reads the quoted name back as the file's own bytes.
    if (!QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty()) {
        QProcess shell;
        shell.start(QStringLiteral("bash"), {"-c", "printf %s " + quoted});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(shell.readAllStandardOutput(), raw);
    }
    // Removed by its bytes for the same reason that it was created by them.
    QVERIFY(::unlink(raw.constData()) == 0);
#endif
}

void tst_Desktop::nameNoFileCanHaveIsRefusedAtEveryDoor_data()
{
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("name"); // in the test folder
    QTest::addColumn<QString>("quoted"); // the name as the message shows it, after the folder
    QTest::addColumn<QString>("reason");
    // "ab<NUL>c.txt": the system would read it as "ab", which is another file.
    const QString nul = QStringLiteral("ab") + QChar(0) + QStringLiteral("c.txt");
    const QString nulQuoted = QStringLiteral("/ab'$'\\000''c.txt'");
    const QString nulReason = QStringLiteral("NUL character");
    // Half of a surrogate pair reaches the system as other bytes, so another name.
    const QString half = QStringLiteral("caf") + QChar(0xd800) + QStringLiteral(".txt");
    const QString halfQuoted = QStringLiteral("/caf'$'\\uD800''.txt'");
    const QString halfReason = QStringLiteral("surrogate pair");
    // Seven doors in eleven rows: the NUL comes through five of them and the half pair through
    // six, for the reasons given below.
    for (const char *door : {"command line", "handed over", "dropped", "Open dialog", "recent list",
             "session", "Save As dialog"}) {
        // The settings store can't hold a NUL: QSettings writes it as a typed value, and a
        // store with one is not read at all.
        const bool stored = qstrcmp(door, "recent list") == 0 || qstrcmp(door, "session") == 0;
        if (!stored)
            QTest::addRow("NUL, %s", door) << door << nul << nulQuoted << nulReason;
        // An address is bytes, and the bytes of half a pair are no UTF-8: a drop brings them as
        // stray bytes (nameThatIsNotUtf8IsRefusedByName).
        if (qstrcmp(door, "dropped") != 0)
            QTest::addRow("half pair, %s", door) << door << half << halfQuoted << halfReason;
    }
}

// A name that no file can have is refused by name, whichever way it comes, and nothing is made
// or written: not an empty document, not the file whose name it would be cut to.
void tst_Desktop::nameNoFileCanHaveIsRefusedAtEveryDoor()
{
    QFETCH(QString, door);
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QFETCH(QString, reason);
    // The file that a name cut at its NUL would reach. It has to exist, so that opening or
    // overwriting it by mistake would show.
    writeFile(path(QStringLiteral("ab")), "another file\n");
    // Built without path(), so that the odd character is joined to the folder exactly as the row
    // gives it.
    const QString full = program.tempFolder() + QLatin1Char('/') + name;
    const QStringList before = QDir(program.tempFolder()).entryList(QDir::Files);
    frmMDI *frame = program.start();
    // A name that reached the store would leave it unreadable, this setting with it.
    SettingsStore::Save("Pelwick", "Tests", "Kept", "yes");
    // The session is read at start-up, so this door needs a program that has ended, a store
    // changed in between and a second start. The option is switched on first, as the documents are
    // reopened only with it.
    if (door == QLatin1String("session")) {
        frame->mnuOReopenAtStart->trigger();
        program.end();
        SettingsStore::Save("Pelwick", "Session", {{"Documents", "1"}, {"File1", full}});
        // Queued before the restart, since the message may come up while the session is being
        // restored.
        program.messageAnswers.enqueue(MessageBoxes::Ok);
        frame = program.restart();
    } else {
        program.messageAnswers.enqueue(MessageBoxes::Ok);
    }
    FileArrivals arrivals;
    if (door == QLatin1String("command line")) {
        FileArrivals::Open(CommandLine::Parse({"pelwick", full}, QDir::currentPath()).files);
    } else if (door == QLatin1String("handed over")) {
        QVERIFY(arrivals.Receive({full}));
    } else if (door == QLatin1String("dropped")) {
        QMimeData data;
        // In the NUL row the character becomes "%00" in the address and is a NUL again once the
        // address is decoded.
        data.setUrls({QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(full, "/"))});
        sendDrop(frame->workspace()->viewport(), data);
    } else if (door == QLatin1String("Open dialog")) {
        // The answer is what the file dialog returns, as if the user had typed the name there.
        program.fileAnswers.enqueue(full);
        frame->mnuFOpen->trigger();
    } else if (door == QLatin1String("recent list")) {
        // Put straight into the store and then read into the menu, so the name comes through the
        // same item that a user would click. The menu entries count from 1, as the settings do.
        SettingsStore::Save("Pelwick", "Recent Files", "RecentFile1", full);
        RecentFiles::RefreshRecentMenus();
        frame->mnuRecentFile[1]->trigger();
    } else if (door == QLatin1String("Save As dialog")) {
        frmNotePad *document = program.activeDocument();
        QTest::keyClicks(document->Text1, "kept");
        program.fileAnswers.enqueue(full);
        document->mnuFSaveAs->trigger();
        // A refused save must lose nothing: the text is still there and still counts as unsaved.
        QCOMPARE(document->Text1->Text(), QStringLiteral("kept"));
        QVERIFY(DocStates[document->slot()].Modified);
        // Put back by hand so that closing the program in cleanup() does not ask whether to save.
        DocStates[document->slot()].Modified = false;
    }
    QTRY_COMPARE(program.messages.size(), 1);
    // The Save As door is the one that writes, so its message speaks of saving.
    const QString lead = door == QLatin1String("Save As dialog")
        ? QStringLiteral("Can't save file: ")
        : QStringLiteral("Can't open file: ");
    QCOMPARE(program.messages[0].prompt.section(QLatin1Char('\n'), 0, 0),
        lead + QLatin1Char('\'') + program.tempFolder() + quoted);
    QVERIFY2(program.messages[0].prompt.contains(reason), qPrintable(program.messages[0].prompt));
    // One "Untitled" for each door, the session included: a restored name that is refused still
    // leaves an empty document to work in.
    QCOMPARE(captions(), QStringList {"Untitled"});
    QCOMPARE(QDir(program.tempFolder()).entryList(QDir::Files), before);
    QCOMPARE(readFile(path(QStringLiteral("ab"))), QByteArray("another file\n"));
    QCOMPARE(SettingsStore::Get("Pelwick", "Tests", "Kept"), QStringLiteral("yes"));
    // Through the recent list the test itself put the name into the store. For the other doors the
    // refused name must not have been added.
    if (door != QLatin1String("recent list"))
        QVERIFY(SettingsStore::Get("Pelwick", "Recent Files", "RecentFile1").isEmpty());
    QVERIFY(!program.unexpectedDialog);
    QFile::remove(path(QStringLiteral("ab")));
}

void tst_Desktop::droppedFilesElsewhereGetAMessage_data()
{
    // "told" says whether a message is expected. Where it is false, the text that came with the
    // address is inserted instead.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("withText");
    QTest::addColumn<bool>("withLocalFile");
    QTest::addColumn<bool>("told");
    QTest::newRow("on the workspace") << "workspace" << false << false << true;
    QTest::newRow("on the frame, offered as text too") << "frame" << true << false << true;
    QTest::newRow("on the text box") << "text box" << false << false << true;
    // A mixed drop is treated address by address: the remote one gets the message and the local
    // file still opens.
    QTest::newRow("with a local file") << "workspace" << false << true << true;
    // A link dragged from a browser comes with its text, which goes into the text.
    QTest::newRow("as text on the text box") << "text box" << true << false << false;
}

void tst_Desktop::droppedFilesElsewhereGetAMessage()
{
    QFETCH(QString, target);
    QFETCH(bool, withText);
    QFETCH(bool, withLocalFile);
    QFETCH(bool, told);
    frmMDI *frame = program.start();
    frmNotePad *document = program.activeDocument();
    QWidget *widget = target == QLatin1String("text box") ? document->Text1->viewport()
        : target == QLatin1String("workspace")            ? frame->workspace()->viewport()
                                                          : static_cast<QWidget *>(frame);
    const QString address = QStringLiteral("sftp://example.org/home/me/notes.txt");
    QList<QUrl> urls {QUrl(address)};
    if (withLocalFile)
        urls << QUrl::fromLocalFile(path("a.txt"));
    QMimeData data;
    data.setUrls(urls);
    if (withText)
        data.setText(address);
    // Without an expected message nothing is queued, and the check that no message came covers
    // that row.
    if (told)
        program.messageAnswers << MessageBoxes::Ok;
    sendDrop(widget, data);

    if (told) {
        QTRY_COMPARE(program.messages.size(), 1);
        QCOMPARE(program.messages[0].prompt,
            "Can't open file: " + address
                + "\nOnly files on this computer can be opened; copy it here first.");
        QCOMPARE(document->Text1->Text(), QString());
    } else {
        QTRY_COMPARE(document->Text1->Text(), address);
        QVERIFY(program.messages.isEmpty());
    }
    // Compares presence with the row's flag, so it also makes sure that a.txt does not open where
    // it was not dropped.
    QTRY_COMPARE(captions().contains(path("a.txt").toUpper()), withLocalFile);
}

void tst_Desktop::anOpenFileBringsItsWindowForward_data()
{
    QTest::addColumn<QString>("arrives");
    // The number of documents that show the file at the end: 1 if the open one was reused, 2 if
    // another was made.
    QTest::addColumn<int>("windowsOfIt");
    QTest::newRow("from the command line") << "command line" << 1;
    QTest::newRow("from a later start") << "later start" << 1;
    QTest::newRow("dropped") << "drop" << 1;
    QTest::newRow("through a symbolic link") << "link" << 1;
    // File > Open opens the file again in a window of its own.
    QTest::newRow("File > Open") << "File > Open" << 2;
}

void tst_Desktop::anOpenFileBringsItsWindowForward()
{
    QFETCH(QString, arrives);
    QFETCH(int, windowsOfIt);
    frmMDI *frame = program.start();
    const QString file = path(QStringLiteral("a.txt"));
    // The second file takes the focus, so the first has to be brought back. Minimised as well, it
    // must be restored and not merely raised.
    FileArrivals::Open({file, path(QStringLiteral("sub/c.txt"))});
    frmNotePad *first = OpenDocuments().first();
    QCOMPARE(first->Caption(), file.toUpper());
    QVERIFY(program.activeDocument() != first);
    first->subWindow()->showMinimized();

    FileArrivals arrivals;
    if (arrives == QLatin1String("command line")) {
        FileArrivals::Open({file});
    } else if (arrives == QLatin1String("later start")) {
        // cleanPath() turns "sub/../a.txt" into a.txt before the hand-over, so the name arrives
        // complete and without dots.
        QVERIFY(arrivals.Receive({QDir::cleanPath(program.tempFolder() + "/sub/../a.txt")}));
        QTRY_VERIFY(!arrivals.hasPending());
    } else if (arrives == QLatin1String("drop")) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        sendDrop(frame->workspace()->viewport(), data);
    } else if (arrives == QLatin1String("link")) {
#ifdef Q_OS_WIN
        QSKIP("A link made by QFile::link on Windows is a shortcut file, no file system link");
#endif
        const QString link = path(QStringLiteral("link.txt"));
        // Left over from an earlier row or run, it would make QFile::link() fail.
        QFile::remove(link);
        QVERIFY(QFile::link(file, link));
        // The link has another name than the open file, so the two can be matched only by the file
        // they lead to.
        FileArrivals::Open({link});
    } else {
        program.fileAnswers << file;
        program.activeDocument()->mnuFOpen->trigger();
    }

    QTRY_COMPARE(captions().count(file.toUpper()), windowsOfIt);
    // The added one is the window of c.txt. A link opened under its own name would raise the
    // total.
    QCOMPARE(OpenDocuments().size(), 1 + windowsOfIt);
    if (windowsOfIt == 1) {
        // The window comes forward, ready for typing.
        QTRY_COMPARE(program.activeDocument(), first);
        QVERIFY(!first->subWindow()->isMinimized());
    }
    QVERIFY(program.messages.isEmpty());
}

// The items are named by text and looked up in the running test, because the actions exist only
// once a document does.
void tst_Desktop::shortcutsReachTheFocusedDocument_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("item");
    QTest::newRow("New") << QKeySequence(Qt::CTRL | Qt::Key_N) << "mnuFNew";
    QTest::newRow("Open") << QKeySequence(Qt::CTRL | Qt::Key_O) << "mnuFOpen";
    QTest::newRow("Save") << QKeySequence(Qt::CTRL | Qt::Key_S) << "mnuFSave";
    QTest::newRow("Save As") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << "mnuFSaveAs";
    QTest::newRow("Find") << QKeySequence(Qt::CTRL | Qt::Key_F) << "mnuSFind";
    QTest::newRow("Exit") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "mnuFExit";
}

void tst_Desktop::shortcutsReachTheFocusedDocument()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, item);
    program.start();
    FileArrivals::Open({path("a.txt"), path("big.txt")});
    const QList<frmNotePad *> documents = OpenDocuments();
    QCOMPARE(documents.size(), 2);
    frmNotePad *first = documents.first();
    frmNotePad *second = documents.last();
    // Finds the action that belongs to the given document. Each document has a menu of its own, so
    // the same key sits on one action per window. A name not in the map gives a null pointer.
    auto itemOf = [&item](frmNotePad *document) {
        const QMap<QString, QAction *> items {{"mnuFNew", document->mnuFNew},
            {"mnuFOpen", document->mnuFOpen}, {"mnuFSave", document->mnuFSave},
            {"mnuFSaveAs", document->mnuFSaveAs}, {"mnuSFind", document->mnuSFind},
            {"mnuFExit", document->mnuFExit}};
        return items.value(item);
    };
    // The menu shows the key beside the item.
    QCOMPARE(itemOf(second)->shortcut(), key);
    // Both documents are watched, since the wrong one reacting would be as bad as neither.
    QSignalSpy firstSpy(itemOf(first), &QAction::triggered);
    QSignalSpy secondSpy(itemOf(second), &QAction::triggered);
    // The dialogs that the commands open are cancelled (an empty answer, made in place).
    program.fileAnswers.emplaceBack();

    // Reopened after the keys of the other window: the same key reaches this one.
    QVERIFY(focusText(first));
    QVERIFY(focusText(second));
    QTest::keySequence(QApplication::focusWidget(), key);
    // When two active actions share a key, Qt reports it as ambiguous and triggers neither. One
    // signal here and none from the first document show that the keys follow the focus.
    QCOMPARE(secondSpy.size(), 1);
    QCOMPARE(firstSpy.size(), 0);
}

void tst_Desktop::frameShortcutsWorkWithoutDocuments()
{
    frmMDI *frame = program.start();
    // With the documents gone their menus are gone too, so the frame's own actions have to answer
    // the same keys.
    closeEveryDocument();
    QCOMPARE(frame->mnuFNew->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(frame->mnuFOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(frame->mnuFExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Shortcuts work in the active window, so the keys are sent after the frame has become active.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QSignalSpy open(frame->mnuFOpen, &QAction::triggered);
    // An empty answer cancels the Open dialog, so no document comes from it and the single caption
    // counted below belongs to Ctrl+N.
    program.fileAnswers.enqueue(std::nullopt);
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(open.size(), 1);
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(captions().size(), 1);
    QVERIFY(!program.unexpectedDialog);
}

// Both usual redo keys are tested, as a platform's own binding may cover just one of them.
void tst_Desktop::redoKeys_data()
{
    QTest::addColumn<QKeySequence>("redo");
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
}

void tst_Desktop::redoKeys()
{
    QFETCH(QKeySequence, redo);
    program.start();
    frmNotePad *document = program.activeDocument();
    QVERIFY(focusText(document));
    QTest::keyClicks(document->Text1, QStringLiteral("abc"));
    // The three letters were typed without a pause and form one step, so a single undo empties the
    // text and a single redo brings back "abc".
    QTest::keyClick(document->Text1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(document->Text1->Text(), QString());
    QTest::keySequence(document->Text1, redo);
    QCOMPARE(document->Text1->Text(), QStringLiteral("abc"));
}

// Supplies main() with a QApplication, which the windows need. The generated .moc source is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_Desktop)
#include "tst_desktop.moc"
