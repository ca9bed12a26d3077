#include "platform/desktop/RunningInstance.h"

#include "platform/desktop/LaunchFeedback.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <optional>

#ifdef Q_OS_WIN
#include <QLocalServer>

#include <qt_windows.h>
#else
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// The first thing of every request, so that a stray connection is not taken for one. Then the
// payload's size, and in the payload the launch's startup id and the files, each with its length.
constexpr char RequestMark[] = "PWK3";
// A startup id names the launch, its host and its time: far below this.
constexpr quint32 MaxStartupIdBytes = 4096;
constexpr qsizetype HeaderBytes = 8;
constexpr int ConnectTimeout = 1000;
// The running program answers from its event loop, which a long operation can hold up.
constexpr int AnswerTimeout = 5000;
// How often a start waiting for the start lock looks again.
constexpr int LockPollMs = 5;
// After the frame said it takes the files, the start confirms at once.
constexpr int ConfirmTimeout = 2000;

const char Taken = '1';
const char Refused = '0';
const char Confirmed = 'G';
// The frame's last word after the confirmation: it opened the files, or it began closing in
// between and refuses them after all.
const char Opened = 'O';

// Letters, digits and dashes only: the display name goes into a file name.
QString fileNamePart(QString text)
{
    for (QChar &c : text) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return text;
}

struct Request
{
    QByteArray startupId;
    QStringList files;
};

QByteArray encodeRequest(const QStringList &files, const QByteArray &startupId)
{
    QByteArray payload(4, Qt::Uninitialized);
    qToBigEndian(quint32(startupId.size()), payload.data());
    payload += startupId;
    for (const QString &file : files) {
        const quint32 units = quint32(file.size());
        payload += QByteArray(sizeof units, Qt::Uninitialized);
        qToBigEndian(units, payload.data() + payload.size() - sizeof units);
        const qsizetype at = payload.size();
        payload.resize(at + file.size() * 2);
        qToBigEndian<char16_t>(file.utf16(), file.size(), payload.data() + at);
    }
    QByteArray request(RequestMark, 4);
    request += QByteArray(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), request.data() + 4);
    return request + payload;
}

// A whole request's payload, or nothing when it is not one: every name absolute and not empty,
// every length inside the payload.
std::optional<Request> decodeRequest(QByteArrayView payload)
{
    Request request;
    if (payload.size() < 4)
        return std::nullopt;
    const quint32 idBytes = qFromBigEndian<quint32>(payload.data());
    payload = payload.sliced(4);
    if (idBytes > MaxStartupIdBytes || idBytes > quint32(payload.size()))
        return std::nullopt;
    request.startupId = payload.first(idBytes).toByteArray();
    payload = payload.sliced(idBytes);
    QStringList &files = request.files;
    while (!payload.isEmpty()) {
        if (payload.size() < 4 || files.size() == RunningInstance::MaxRequestFiles)
            return std::nullopt;
        const quint32 units = qFromBigEndian<quint32>(payload.data());
        payload = payload.sliced(4);
        if (units == 0 || units > quint32(payload.size() / 2))
            return std::nullopt;
        QString file(qsizetype(units), Qt::Uninitialized);
        qFromBigEndian<char16_t>(payload.data(), units, file.data());
        payload = payload.sliced(qsizetype(units) * 2);
        if (!QDir::isAbsolutePath(file))
            return std::nullopt;
        files << file;
    }
    return request;
}

#ifdef Q_OS_WIN

QString userName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QDir::home().dirName();
    return user;
}

// The user a process runs as, or nothing when that can't be learnt.
std::optional<QByteArray> processUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return std::nullopt;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(qsizetype(size), Qt::Uninitialized);
    const bool got = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    if (!got)
        return std::nullopt;
    const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
    return QByteArray(static_cast<const char *>(sid), qsizetype(GetLengthSid(sid)));
}

bool runsAsThisUser(ULONG processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return false;
    const std::optional<QByteArray> other = processUser(process);
    CloseHandle(process);
    const std::optional<QByteArray> self = processUser(GetCurrentProcess());
    return other && self && *other == *self;
}

// Whether the other end of the pipe runs as this user: its server when `isServer`, else its
// client.
bool peerIsThisUser(qintptr pipe, bool isServer)
{
    ULONG processId = 0;
    const HANDLE handle = reinterpret_cast<HANDLE>(pipe);
    const bool known = isServer ? GetNamedPipeServerProcessId(handle, &processId)
                                : GetNamedPipeClientProcessId(handle, &processId);
    return known && runsAsThisUser(processId);
}

QString lockPath(const QString &serverName)
{
    return QDir::temp().filePath(serverName + QStringLiteral(".lock"));
}

#else

// "host:number.screen" names a screen of the X server "host:number"; no host, or "unix", is the
// local server.
QString xServerName(const QString &display)
{
    static const QRegularExpression pattern(QStringLiteral("^(.*):(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch match = pattern.match(display);
    if (!match.hasMatch())
        return display;
    QString host = match.captured(1);
    if (host == QLatin1String("unix"))
        host.clear();
    return host + QLatin1Char(':') + QString::number(match.captured(2).toUInt());
}

bool peerIsThisUser(qintptr socket, bool)
{
#ifdef Q_OS_LINUX
    struct ucred peer
    { };
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::geteuid();
#else
    uid_t user = 0;
    gid_t group = 0;
    return ::getpeereid(int(socket), &user, &group) == 0 && user == ::geteuid();
#endif
}

// A folder only this user can enter, or "" when `path` is not one.
QString ownFolder(const QString &path)
{
    struct stat status
    { };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::geteuid())
        return {};
    return path;
}

// The folder the socket lies in: the runtime folder, which the system makes for the user alone,
// else one made for it in the shared temporary folder, refused unless it is the user's own
// and closed to everybody else.
QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && !ownFolder(runtime).isEmpty())
        return runtime;
    const QString folder
        = QDir::temp().filePath(QStringLiteral("pelwick-%1").arg(quint64(::geteuid())));
    const QByteArray name = QFile::encodeName(folder);
    ::mkdir(name.constData(), 0700);
    struct stat status
    { };
    if (ownFolder(folder).isEmpty() || ::stat(name.constData(), &status) != 0
        || (status.st_mode & 077) != 0)
        return {};
    return folder;
}

QString lockPath(const QString &serverName)
{
    return serverName + QStringLiteral(".lock");
}

#endif

} // namespace

QString RunningInstance::DisplayName(const QString &given)
{
#ifdef Q_OS_WIN
    Q_UNUSED(given);
    return qEnvironmentVariable("SESSIONNAME", QStringLiteral("console"));
#else
    if (!given.isEmpty())
        return xServerName(given);
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty())
        return wayland;
    return xServerName(qEnvironmentVariable("DISPLAY", QStringLiteral("none")));
#endif
}

QString RunningInstance::ServerName(const QString &display)
{
    const QString name = fileNamePart(display.isEmpty() ? DisplayName() : display);
#ifdef Q_OS_WIN
    // Pipe names are machine-wide: the user is part of the name, and both sides check each other.
    return QStringLiteral("pelwick-%1-%2").arg(fileNamePart(userName()), name);
#else
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QStringLiteral("pelwick-%1").arg(name));
#endif
}

RunningInstance::StartLock::StartLock(const QString &display)
{
    const QString name = ServerName(display);
    if (name.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(lockPath(name));
    // A lock left by a program that died is taken over once its owner is gone. Should the lock
    // stay out of reach, the start goes on without it rather than not at all. QLockFile's own
    // wait doubles its sleep up to seconds, so of ten starts at once the last waited five seconds
    // for a lock held a few milliseconds: each start looks again at a short, even pace instead.
    QDeadlineTimer deadline(AnswerTimeout);
    while (!m_lock->tryLock(0) && !deadline.hasExpired())
        QThread::msleep(LockPollMs);
}

RunningInstance::StartLock::~StartLock() = default;

void RunningInstance::StartLock::unlock()
{
    if (m_lock)
        m_lock->unlock();
}

RunningInstance::Answer RunningInstance::HandOver(const QStringList &files, const QString &display)
{
    const QString name = ServerName(display);
    if (name.isEmpty())
        return Answer::Stranger;
    const QByteArray request = encodeRequest(files, LaunchFeedback::StartupId());
    if (files.size() > MaxRequestFiles || request.size() - HeaderBytes > MaxRequestBytes)
        return Answer::NoAnswer;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(ConnectTimeout)) {
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError
                || error == QLocalSocket::ConnectionRefusedError
            ? Answer::NobodyThere
            : Answer::NoAnswer;
    }
    if (!peerIsThisUser(socket.socketDescriptor(), true))
        return Answer::Stranger;
    socket.write(request);
    if (!socket.waitForBytesWritten(ConnectTimeout))
        return Answer::NoAnswer;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(AnswerTimeout))
            return Answer::NoAnswer;
    }
    char answer = Refused;
    socket.getChar(&answer);
    if (answer != Taken)
        return answer == Refused ? Answer::Refused : Answer::NoAnswer;
    // From here on the frame opens the files, whatever becomes of this start, unless it says
    // straight away that it began closing meanwhile.
    socket.putChar(Confirmed);
    if (!socket.waitForBytesWritten(ConnectTimeout))
        return Answer::NoAnswer;
    char last = Opened;
    if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(AnswerTimeout))
        socket.getChar(&last);
    else if (socket.state() != QLocalSocket::ConnectedState)
        // Dropped without a word: the frame opened nothing.
        return Answer::NoAnswer;
    socket.disconnectFromServer();
    // A frame still connected but silent is held up and opens the files once it goes on: opening
    // them here as well would open them twice.
    return last == Refused ? Answer::Refused : Answer::Taken;
}

bool RunningInstance::SomeoneListens(const QString &display)
{
    const QString name = ServerName(display);
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    // A frame too busy to accept is still there; only a missing or refusing socket is nobody.
    const bool connected = socket.waitForConnected(ConnectTimeout);
    if (!connected)
        return socket.error() != QLocalSocket::ServerNotFoundError
            && socket.error() != QLocalSocket::ConnectionRefusedError;
    const bool ours = peerIsThisUser(socket.socketDescriptor(), true);
    socket.abort();
    return ours;
}

bool RunningInstance::TakesOverAfter(Answer answer)
{
    // A frame that did not answer may only be stopped for a while: its name stays its own.
    return answer == Answer::NobodyThere || answer == Answer::Refused || answer == Answer::Stranger;
}

#ifdef Q_OS_WIN

class InstanceServer::Listener
{
public:
    explicit Listener(std::function<void(QLocalSocket *)> accepted)
        : m_accepted(std::move(accepted))
    {
        // The pipe's access is this user's alone.
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection())
                m_accepted(socket);
        });
    }

    bool listen(const QString &name) { return m_server.listen(name); }

private:
    std::function<void(QLocalSocket *)> m_accepted;
    QLocalServer m_server;
};

#else

// The listening socket, made here rather than by QLocalServer, which on closing removes
// whatever socket has its name by then (another frame's), and stops listening for good when
// it runs out of file descriptors once.
class InstanceServer::Listener
{
public:
    explicit Listener(std::function<void(QLocalSocket *)> accepted)
        : m_accepted(std::move(accepted))
    { }

    ~Listener()
    {
        if (m_fd < 0)
            return;
        m_notifier.reset();
        ::close(m_fd);
        // The name is left alone once another frame has taken it.
        struct stat now
        { };
        if (::lstat(m_path.constData(), &now) == 0 && now.st_dev == m_device
            && now.st_ino == m_inode)
            ::unlink(m_path.constData());
    }

    // Listens under a name of its own first, then takes `name` in one step, so that no start
    // ever finds the name missing.
    bool listen(const QString &name)
    {
        m_path = QFile::encodeName(name);
        const QByteArray temporary
            = m_path + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (size_t(temporary.size()) >= sizeof address.sun_path)
            return false;
        qstrcpy(address.sun_path, temporary.constData());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return false;
        struct stat status
        { };
        const bool listening
            = ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::chmod(temporary.constData(), 0600) == 0
            && ::listen(m_fd, InstanceServer::MaxConnections) == 0
            && ::rename(temporary.constData(), m_path.constData()) == 0
            && ::lstat(m_path.constData(), &status) == 0;
        if (!listening) {
            ::unlink(temporary.constData());
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        m_device = status.st_dev;
        m_inode = status.st_ino;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { acceptAll(); });
        return true;
    }

private:
    void acceptAll()
    {
        for (;;) {
            const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    pauseAccepting();
                return;
            }
            auto *socket = new QLocalSocket;
            if (!socket->setSocketDescriptor(fd)) {
                ::close(fd);
                delete socket;
                continue;
            }
            m_accepted(socket);
        }
    }

    // Out of descriptors: the waiting starts are taken once some are free again.
    void pauseAccepting()
    {
        m_notifier->setEnabled(false);
        QTimer::singleShot(250, m_notifier.get(), [this] { m_notifier->setEnabled(true); });
    }

    std::function<void(QLocalSocket *)> m_accepted;
    QByteArray m_path;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

#endif

// One start's request, read within bounds and a time limit, then answered and confirmed.
class InstanceServer::Connection : public QObject
{
public:
    Connection(QLocalSocket *socket, InstanceServer *server)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
    {
        m_socket->setParent(this);
        // What the socket holds for the program is bounded too, not only what it is given.
        m_socket->setReadBufferSize(1 << 16);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // An event loop held up past the limit still reads what came meanwhile.
            read();
            if (m_socket)
                drop();
        });
        m_timer.start(InstanceServer::ConnectionTimeout);
        connect(m_socket, &QLocalSocket::readyRead, this, &Connection::read);
        connect(m_socket, &QLocalSocket::disconnected, this, [this] {
            read();
            if (m_socket)
                drop();
        });
    }

private:
    void read()
    {
        if (!m_socket || !m_socket->isOpen())
            return;
        if (m_request)
            readConfirmation();
        else
            readRequest();
    }

    void readRequest()
    {
        qsizetype needed = HeaderBytes;
        if (m_buffer.size() >= HeaderBytes)
            needed += qFromBigEndian<quint32>(m_buffer.constData() + 4);
        while (m_buffer.size() < needed && m_socket->bytesAvailable() > 0) {
            m_buffer += m_socket->read(needed - m_buffer.size());
            if (m_buffer.size() == HeaderBytes) {
                const quint32 size = qFromBigEndian<quint32>(m_buffer.constData() + 4);
                if (!m_buffer.startsWith(RequestMark)
                    || size > quint32(RunningInstance::MaxRequestBytes))
                    return drop();
                needed += size;
            }
        }
        if (m_buffer.size() < needed)
            return;
        // A start sends nothing more before it has its answer.
        m_request = decodeRequest(QByteArrayView(m_buffer).sliced(HeaderBytes));
        if (!m_request || m_socket->bytesAvailable() > 0)
            return drop();
        m_buffer.clear();
        if (!m_server->m_taking()) {
            m_socket->putChar(Refused);
            m_socket->disconnectFromServer();
            return;
        }
        m_socket->putChar(Taken);
        m_socket->flush();
        m_timer.start(ConfirmTimeout);
    }

    void readConfirmation()
    {
        char confirmation = 0;
        if (!m_socket->getChar(&confirmation))
            return;
        if (confirmation == Confirmed) {
            const bool opened = m_server->m_receiver(m_request->files);
            m_socket->putChar(opened ? Opened : Refused);
            m_socket->flush();
            // The start that handed its files over shows no window, which would have ended its
            // launch.
            if (opened)
                LaunchFeedback::End(m_request->startupId);
        }
        drop();
    }

    void drop()
    {
        m_timer.stop();
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
            m_socket = nullptr;
        }
        m_server->m_connections.remove(this);
        deleteLater();
    }

    InstanceServer *m_server;
    QLocalSocket *m_socket;
    QTimer m_timer;
    QByteArray m_buffer;
    std::optional<Request> m_request;
};

InstanceServer::InstanceServer(Taking taking, Receiver receiver, QObject *parent)
    : QObject(parent)
    , m_taking(std::move(taking))
    , m_receiver(std::move(receiver))
    , m_listener(std::make_unique<Listener>([this](QLocalSocket *socket) { accept(socket); }))
{ }

InstanceServer::~InstanceServer()
{
    m_listener.reset();
    qDeleteAll(std::exchange(m_connections, {}));
}

bool InstanceServer::listen(const QString &display)
{
    const QString name = RunningInstance::ServerName(display);
    return !name.isEmpty() && m_listener->listen(name);
}

void InstanceServer::accept(QLocalSocket *socket)
{
    if (m_connections.size() >= MaxConnections
        || !peerIsThisUser(socket->socketDescriptor(), false)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_connections.insert(new Connection(socket, this));
}
