// The instance socket against what another local user or a stalled frame can do, with real
// second processes of the program.
#include "FileBytes.h"
#include "SecondUser.h"

#include "platform/desktop/RunningInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cerrno>
#include <csignal>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The display every start here is given; the offscreen platform does not use it.
const QString TestDisplay = QStringLiteral(":242");

// The environment of one start: its own settings store, the given socket folder (none: the
// temporary folder's), a display name.
QProcessEnvironment startEnvironment(const QString &config, const QString &runtime,
    const QString &display = TestDisplay, const QString &temporary = QString())
{
    // Begins with the tester's own environment, so every variable that could lead to the tester's
    // session has to be replaced or removed below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", config);
    // An empty `runtime` removes the variable, as an inherited one would send the start to the
    // socket folder of the tester's session.
    if (runtime.isEmpty())
        environment.remove("XDG_RUNTIME_DIR");
    else
        environment.insert("XDG_RUNTIME_DIR", runtime);
    if (!temporary.isEmpty())
        environment.insert("TMPDIR", temporary);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("DISPLAY", display);
    environment.remove("WAYLAND_DISPLAY");
    return environment;
}

// One process of the program, started by the constructor and ended by the destructor. A failed
// QVERIFY returns from the test function, so the destructor is what keeps a failing test from
// leaving processes behind.
class Start
{
public:
    Start(const QProcessEnvironment &environment, const QStringList &arguments)
    {
        process.setProcessEnvironment(environment);
        // The program's error output shows up in the test's own. A test that has to read it needs
        // a plain QProcess, as noDisplayEndsWithOneLine() uses.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(PELWICK_PROGRAM, arguments);
    }
    ~Start()
    {
        // Without a process processId() is 0, and kill() with 0 would signal the test's own
        // process group. Waiting after the kill means that the process is gone once the destructor
        // returns, which stoppedFrameIsNeverDuplicated() relies on when it resets `own`.
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(process.processId()), SIGCONT);
            process.kill();
            process.waitForFinished();
        }
    }
    bool endsCleanly()
    {
        // Tells a start that passed its file on from one that opened a frame: the first ends by
        // itself, the second runs on until the 20 seconds are over and gives false. Call it
        // straight after the start, as waitForFinished() also returns false for a process whose
        // end was already noticed.
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    // QProcess learns of an end while events are processed or in a wait, so this is the state as
    // last noticed.
    bool isRunning() const { return process.state() == QProcess::Running; }
    void signal(int number) const { ::kill(pid_t(process.processId()), number); }
    // The resident memory, in kB, for the report.
    qint64 memory() const
    {
        const QByteArray status
            = readFile(QStringLiteral("/proc/%1/status").arg(process.processId()));
        // From "VmRSS:   51234 kB" the text after the six characters of the label is cut at the
        // line end, trimmed to "51234 kB" and split, which gives 51234. Without such a line the
        // result is -1.
        const qsizetype at = status.indexOf("VmRSS:");
        return at < 0 ? -1
                      : status.mid(at + 6, status.indexOf('\n', at) - at - 6)
                            .trimmed()
                            .split(' ')
                            .constFirst()
                            .toLongLong();
    }

    QProcess process;
};

// Whether the program keeping its settings in `config` opened `path` at some time: it records
// every file it opens in its recent-file list.
bool opened(const QString &config, const QString &path)
{
    // The "=" ties the path to the start of a value, so a longer path that merely ends in this one
    // does not count. The end is not tied: a file whose name begins with another's full name would
    // be taken for it.
    return readFile(config + "/Pelwick.conf").contains("=" + path.toUtf8());
}

// A connection from this test straight to a socket, as a hostile program would make one.
int connectTo(const QString &name)
{
    // The zeroed address ends the path, and qstrncpy() cuts a name that does not fit sun_path. The
    // caller owns the returned descriptor and closes it; -1 means that no connection was made.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(name).constData(), sizeof address.sun_path);
    // The socket blocks, so connect() waits while the listener's queue is full instead of failing
    // at once. The rows with many connections depend on that.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Builds a complete request: the mark, the payload's size, then the payload with the startup id's
// length and each name as a length and UTF-16 units. For "a.txt" the payload is 4 + 4 + 10 = 18
// bytes and the whole request 26.
QByteArray request(const QStringList &files)
{
    QByteArray payload = bigEndian(0); // no startup id
    for (const QString &file : files) {
        payload += bigEndian(quint32(file.size()));
        // The length before the name counts UTF-16 units, not bytes. Each unit is widened to four
        // bytes and loses the upper two: "a" becomes 00 00 00 61, then 00 61.
        for (const QChar c : file)
            payload += bigEndian(c.unicode()).sliced(2);
    }
    return "PWK3" + bigEndian(quint32(payload.size())) + payload;
}

// Waits until the frame closed every connection; returns what it answered on them, all told.
QByteArray answersUntilClosed(const QList<int> &fds, int timeout)
{
    QList<pollfd> open;
    for (const int fd : fds)
        open.append({fd, POLLIN, 0});
    QByteArray answers;
    QElapsedTimer clock;
    clock.start();
    while (!open.isEmpty() && clock.elapsed() < timeout) {
        // Short waits of 200 ms let the loop look at the clock again, so `timeout` holds even when
        // nothing happens on the connections. An interrupted poll() just goes round once more.
        if (::poll(open.data(), nfds_t(open.size()), 200) <= 0)
            continue;
        // Runs backwards because removeAt() moves the later entries down; going forwards would
        // skip one after each removal.
        for (qsizetype i = open.size() - 1; i >= 0; --i) {
            if (!open[i].revents)
                continue;
            char buffer[64];
            const ssize_t got = ::read(open[i].fd, buffer, sizeof buffer);
            // Only data keeps a connection in the list. An end of file and a read error, such as a
            // reset because the frame closed with bytes unread, both count as closed. The
            // descriptor itself stays open for the caller to close.
            if (got > 0) {
                answers.append(buffer, got);
                continue;
            }
            open.removeAt(i);
        }
    }
    // Makes a timeout visible to a caller that compares the result with an empty answer.
    if (!open.isEmpty())
        answers += "still open";
    return answers;
}

} // namespace

class tst_Instance : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no row meets a socket or
    // file that an earlier one left.
    void init();

    void displayNamesAreTheServers_data();
    void displayNamesAreTheServers();
    void oneDisplayOneFrame();
    void hostileRequestsLeaveTheFrameReachable_data();
    void hostileRequestsLeaveTheFrameReachable();
    void stoppedFrameIsNeverDuplicated();
    void foreignListenerIsToldNothing_data();
    void foreignListenerIsToldNothing();
    void noDisplayEndsWithOneLine();
    void listeningFrameIsSeenAndToldNothing();

private:
    QString file(const QString &name) const { return files->filePath(name); }

    std::unique_ptr<QTemporaryDir> runtime;
    std::unique_ptr<QTemporaryDir> files;
};

void tst_Instance::init()
{
    runtime = std::make_unique<QTemporaryDir>();
    files = std::make_unique<QTemporaryDir>();
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        writeFile(file(name), QByteArray(name) + "\n");
}

void tst_Instance::displayNamesAreTheServers_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("server");
    QTest::newRow("display") << ":240"
                             << ":240";
    // The screen number goes: all screens of a display belong to one server, so they have to share
    // one name.
    QTest::newRow("screen of a display") << ":240.0"
                                         << ":240";
    QTest::newRow("unix socket") << "unix:240.1"
                                 << ":240";
    QTest::newRow("leading zero") << ":0240"
                                  << ":240";
    // A host name stays, since display 10 of another host is not the local display 10.
    QTest::newRow("another host") << "host:10.0"
                                  << "host:10";
}

void tst_Instance::displayNamesAreTheServers()
{
    QFETCH(QString, given);
    QFETCH(QString, server);
    QCOMPARE(RunningInstance::DisplayName(given), server);
    // The second half takes the name from the environment instead of an argument. The change stays
    // in this process, but startEnvironment() sets DISPLAY anew for each later start.
    qputenv("DISPLAY", given.toLocal8Bit());
    qunsetenv("WAYLAND_DISPLAY");
    QCOMPARE(RunningInstance::DisplayName(), server);
}

// DISPLAY=:240.0, DISPLAY=:240 and -display :240 started from another display are one frame.
void tst_Instance::oneDisplayOneFrame()
{
    // Separate settings stores show which process opened a file: what appears in `config` was
    // opened by the first frame, not by the start that was given it.
    QTemporaryDir config;
    QTemporaryDir otherConfig;
    Start frame(startEnvironment(config.path(), runtime->path(), ":240.0"), {file("a.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(opened(config.path(), file("a.txt")), 20000);
    Start plain(startEnvironment(otherConfig.path(), runtime->path(), ":240"), {file("b.txt")});
    QVERIFY(plain.endsCleanly());
    // The environment names :241, so this start reaches the frame only if the argument wins over
    // DISPLAY.
    Start named(startEnvironment(otherConfig.path(), runtime->path(), ":241"),
        {"-display", ":240", file("c.txt")});
    QVERIFY(named.endsCleanly());
    QTRY_VERIFY_WITH_TIMEOUT(opened(config.path(), file("c.txt")), 20000);
    QVERIFY(opened(config.path(), file("b.txt")));
    QVERIFY(frame.isRunning());
}

void tst_Instance::hostileRequestsLeaveTheFrameReachable_data()
{
    QTest::addColumn<int>("connections");
    QTest::addColumn<QByteArray>("sent");
    // Only the mark, with no size after it, so the frame is left waiting for the rest on every
    // connection.
    QTest::newRow("half requests") << 1000 << QByteArray("PWK3");
    QTest::newRow("a huge size") << 50 << QByteArray("PWK3\xff\xff\xff\xff");
    // Announces 16 payload bytes and sends two. The explicit length is needed because the literal
    // contains zero bytes, at which QByteArray would otherwise stop.
    QTest::newRow("a size past its end") << 50 << QByteArray("PWK3\0\0\0\x10\0\0", 10);
    QTest::newRow("a huge startup id")
        << 50 << QByteArray("PWK3\0\0\0\x08\xff\xff\xff\xff\0\0\0\0", 16);
    // The payload size of 12 is true and the startup id is empty, but the next length, where
    // request() puts that of the first name, is 4294967295 with four bytes behind it.
    QTest::newRow("a huge count") << 50
                                  << QByteArray(
                                         "PWK3\0\0\0\x0c\0\0\0\0\xff\xff\xff\xff\0\0\0\0", 20);
    QTest::newRow("2000 connections at once") << 2000 << QByteArray();
    // This row and the next are well formed to the last byte, so here it is the name that must be
    // turned down, not the framing.
    QTest::newRow("an empty name") << 10 << request({""});
    QTest::newRow("a relative name") << 10 << request({"a.txt"});
    QTest::newRow("another kind of request") << 10 << QByteArray("GET / HTTP/1.0\r\n\r\n");
}

void tst_Instance::hostileRequestsLeaveTheFrameReachable()
{
    QFETCH(int, connections);
    QFETCH(QByteArray, sent);
    QTemporaryDir config;
    Start frame(startEnvironment(config.path(), runtime->path()), {file("a.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(opened(config.path(), file("a.txt")), 20000);
    // The name belongs to TestDisplay, with "_" in place of the colon, and has to change together
    // with it.
    const QString name = QDir(runtime->path()).filePath("pelwick-_242");
    const qint64 memoryBefore = frame.memory();

    // All connections stay open until the end of the test, so the later start has to get through
    // beside them. The largest row needs a limit on open files above 2000.
    QList<int> fds;
    for (int i = 0; i < connections; ++i) {
        const int fd = connectTo(name);
        QVERIFY2(fd >= 0, qPrintable(QString::number(i)));
        fds << fd;
        if (sent.isEmpty())
            continue;
        // A connection past the frame's cap may be closed by the frame before anything is sent.
        const ssize_t written = ::send(fd, sent.constData(), size_t(sent.size()), MSG_NOSIGNAL);
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; the signal would end the
        // whole test.
        QVERIFY2(written == sent.size() || (written < 0 && (errno == EPIPE || errno == ECONNRESET)),
            qPrintable(QString::number(i)));
    }
    const qint64 memoryDuring = frame.memory();
    // Nothing is answered, and what is never finished is dropped after the time limit.
    QCOMPARE(answersUntilClosed(fds, 20000), QByteArray());
    qInfo("%d connections: frame memory %lld kB before, %lld kB with them open", connections,
        memoryBefore, memoryDuring);

    QVERIFY(frame.isRunning());
    struct stat socket
    { };
    QVERIFY(::lstat(QFile::encodeName(name).constData(), &socket) == 0 && S_ISSOCK(socket.st_mode));
    // Ending by itself shows that this start found the frame. Both use the same settings store, so
    // the recent-file list alone would not tell them apart.
    Start later(startEnvironment(config.path(), runtime->path()), {file("b.txt")});
    QVERIFY(later.endsCleanly());
    QTRY_VERIFY_WITH_TIMEOUT(opened(config.path(), file("b.txt")), 20000);
    for (const int fd : std::as_const(fds))
        ::close(fd);
}

// A frame stopped for longer than a start waits: the start opens a frame of its own, the
// stopped one never opens the start's file as well, and stays reachable once it runs again,
// also after the other frame ended.
void tst_Instance::stoppedFrameIsNeverDuplicated()
{
    QTemporaryDir firstConfig;
    QTemporaryDir ownConfig;
    QTemporaryDir laterConfig;
    Start first(startEnvironment(firstConfig.path(), runtime->path()), {file("a.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(opened(firstConfig.path(), file("a.txt")), 20000);
    // A stopped process still has its listening socket, so the kernel can accept connections into
    // its queue while nobody answers them.
    first.signal(SIGSTOP);

    auto own = std::make_unique<Start>(
        startEnvironment(ownConfig.path(), runtime->path()), QStringList {file("b.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(opened(ownConfig.path(), file("b.txt")), 30000);
    QVERIFY(own->isRunning());
    first.signal(SIGCONT);
    // Time for the first frame to read what waited for it.
    QTest::qWait(3000);
    QVERIFY(!opened(firstConfig.path(), file("b.txt")));

    // Ends the second frame by a kill, not a normal close, before the next start looks for a frame
    // to reach.
    own.reset();
    Start later(startEnvironment(laterConfig.path(), runtime->path()), {file("c.txt")});
    QVERIFY(later.endsCleanly());
    QTRY_VERIFY_WITH_TIMEOUT(opened(firstConfig.path(), file("c.txt")), 20000);
    QVERIFY(!opened(laterConfig.path(), file("c.txt")));
    QVERIFY(first.isRunning());
}

void tst_Instance::foreignListenerIsToldNothing_data()
{
    QTest::addColumn<bool>("inRuntimeFolder");
    // The runtime folder is the user's but others may write to it: the peer check holds.
    QTest::newRow("a runtime folder open to others") << true;
    // No runtime folder: the temporary folder's private folder was made first by another user.
    QTest::newRow("a private folder taken by another user") << false;
}

void tst_Instance::foreignListenerIsToldNothing()
{
    QFETCH(bool, inRuntimeFolder);
    const QStringList runAs = asNobody();
    if (::geteuid() != 0 || runAs.isEmpty())
        QSKIP("a listener of another user needs the superuser and setpriv or runuser");
    // Asks as the other user whether the listener can be executed, which fails for instance when
    // the build lies below a private home folder.
    if (QProcess::execute(runAs.constFirst(),
            runAs.mid(1) << "test"
                         << "-x" << PELWICK_FOREIGNLISTENER)
        != 0)
        QSKIP("the built listener is out of the other user's reach");
    QTemporaryDir shared;
    // QTemporaryDir makes its folder for the owner alone, so it has to be opened for the listener.
    // The sticky bit in 01777 is that of a usual temporary folder: others may add entries but not
    // remove or rename those of another user.
    QVERIFY(
        ::chmod(QFile::encodeName(shared.path()).constData(), inRuntimeFolder ? 0777 : 01777) == 0);
    QString folder = shared.path();
    if (!inRuntimeFolder) {
        // The test runs as the superuser here, so the name is "pelwick-0", taken by the other user
        // before the program starts.
        folder = shared.filePath(QStringLiteral("pelwick-%1").arg(::geteuid()));
        QCOMPARE(QProcess::execute(runAs.constFirst(),
                     runAs.mid(1) << "mkdir"
                                  << "-m"
                                  << "0777" << folder),
            0);
    }
    const QString log = shared.filePath("log");
    writeFile(log, {});
    QVERIFY(::chmod(QFile::encodeName(log).constData(), 0666) == 0);
    QProcess listener;
    listener.start(runAs.constFirst(),
        runAs.mid(1) << PELWICK_FOREIGNLISTENER << QDir(folder).filePath("pelwick-_242") << log);
    // The listener must hold the socket's name before the program starts, or the program could
    // take it first and the test would show nothing.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(log).startsWith("listening"), 10000);

    QTemporaryDir config;
    const QProcessEnvironment environment = startEnvironment(
        config.path(), inRuntimeFolder ? shared.path() : QString(), TestDisplay, shared.path());
    Start start(environment, {file("a.txt")});
    QTRY_VERIFY_WITH_TIMEOUT(opened(config.path(), file("a.txt")), 20000);
    QVERIFY(start.isRunning());
    // Leaves time for a late message to reach the log, since the checks below are about something
    // that must not happen.
    QTest::qWait(1500);
    const QByteArray heard = readFile(log);
    // In the runtime folder a connection may be made as long as no request follows. In the private
    // folder the log must not even grow beyond its first line.
    QVERIFY2(!heard.contains("PWK"), heard.constData());
    if (!inRuntimeFolder)
        QCOMPARE(heard, QByteArray("listening\n"));
    listener.kill();
    listener.waitForFinished();
}

// Without a display: one line, exit code 1, and no lock or socket left in the socket folder.
void tst_Instance::noDisplayEndsWithOneLine()
{
    QTemporaryDir config;
    QProcessEnvironment environment = startEnvironment(config.path(), runtime->path());
    environment.remove("DISPLAY");
    // The offscreen platform would start without any display, so the variable has to go for the
    // program to miss one.
    environment.remove("QT_QPA_PLATFORM");
    QProcess start;
    start.setProcessEnvironment(environment);
    start.start(PELWICK_PROGRAM, {file("a.txt")});
    QVERIFY(start.waitForFinished(20000));
    QCOMPARE(start.exitStatus(), QProcess::NormalExit);
    QCOMPARE(start.exitCode(), 1);
    // Compares the whole error output, so an additional warning from the program or a library
    // fails the test too.
    QCOMPARE(start.readAllStandardError(),
        QByteArray("pelwick: can't open the display (none is set)\n"));
    QCOMPARE(
        QDir(runtime->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

// A start with a frame of its own looks for a running frame, to place its own beside it, and asks
// it nothing.
void tst_Instance::listeningFrameIsSeenAndToldNothing()
{
    qputenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
    const QString display = QStringLiteral(":243");
    QVERIFY(!RunningInstance::SomeoneListens(display));
    QStringList received;
    InstanceServer server([] { return true; },
        [&received](const QStringList &handed) {
            received << handed;
            return true;
        });
    QVERIFY(server.listen(display));
    QVERIFY(RunningInstance::SomeoneListens(display));
    QTest::qWait(200);
    QVERIFY(received.isEmpty());
}

// The test itself runs without a GUI application and needs no display; only the processes it
// starts do.
QTEST_GUILESS_MAIN(tst_Instance)
#include "tst_instance.moc"
