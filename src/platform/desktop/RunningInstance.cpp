#include "platform/desktop/RunningInstance.h"

#include "platform/desktop/LaunchFeedback.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

// The first thing of every request, so that a stray connection is not taken for one.
constexpr quint32 RequestMark = 0x50574b32; // "PWK2": the files, then the launch's startup id
constexpr int ConnectTimeout = 1000;
// The running program answers from its event loop, which a long operation can hold up.
constexpr int AnswerTimeout = 5000;

const char Taken = '1';
const char Refused = '0';

// Letters, digits and dashes only: the display name goes into a file name.
QString fileNamePart(QString text)
{
    for (QChar &c : text) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return text;
}

QString displayName()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("SESSIONNAME", QStringLiteral("console"));
#else
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY", QStringLiteral("none"));
    return display;
#endif
}

QString userName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QDir::home().dirName();
    return user;
}

QString lockPath()
{
#ifdef Q_OS_WIN
    return QDir::temp().filePath(RunningInstance::ServerName() + QStringLiteral(".lock"));
#else
    return RunningInstance::ServerName() + QStringLiteral(".lock");
#endif
}

} // namespace

QString RunningInstance::ServerName()
{
    const QString display = fileNamePart(displayName());
#ifdef Q_OS_WIN
    // Pipe names are machine-wide.
    return QStringLiteral("pelwick-%1-%2").arg(fileNamePart(userName()), display);
#else
    // The runtime folder belongs to the user alone.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("pelwick-%1").arg(display));
    return QDir::temp().filePath(
        QStringLiteral("pelwick-%1-%2").arg(fileNamePart(userName()), display));
#endif
}

RunningInstance::StartLock::StartLock()
    : m_lock(std::make_unique<QLockFile>(lockPath()))
{
    // A lock left by a program that died is taken over once its owner is gone. Should the lock
    // stay out of reach, the start goes on without it rather than not at all.
    m_lock->tryLock(AnswerTimeout);
}

RunningInstance::StartLock::~StartLock() = default;

void RunningInstance::StartLock::unlock()
{
    m_lock->unlock();
}

bool RunningInstance::HandOver(const QStringList &files)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(ConnectTimeout))
        return false;
    QByteArray request;
    QDataStream out(&request, QIODevice::WriteOnly);
    out << RequestMark << files << LaunchFeedback::StartupId();
    socket.write(request);
    if (!socket.waitForBytesWritten(ConnectTimeout))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(AnswerTimeout))
            return false;
    }
    char answer = Refused;
    socket.getChar(&answer);
    return answer == Taken;
}

InstanceServer::InstanceServer(Receiver receiver, QObject *parent)
    : QObject(parent)
    , m_receiver(std::move(receiver))
    , m_server(new QLocalServer(this))
{
    // Where the socket lies in a shared folder, only this user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(
                socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        }
    });
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen()
{
    const QString name = RunningInstance::ServerName();
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void InstanceServer::readRequest(QLocalSocket *socket)
{
    QDataStream in(socket);
    in.startTransaction();
    quint32 mark = 0;
    QStringList files;
    QByteArray startupId;
    in >> mark >> files >> startupId;
    if (!in.commitTransaction())
        return; // the rest is still on its way
    if (mark != RequestMark) {
        socket->abort();
        return;
    }
    // A start that gave up waiting has gone on to open the files itself.
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    const bool taken = m_receiver(files);
    socket->putChar(taken ? Taken : Refused);
    socket->flush();
    // The start that handed its files over shows no window, which would have ended its launch.
    if (taken)
        LaunchFeedback::End(startupId);
}
