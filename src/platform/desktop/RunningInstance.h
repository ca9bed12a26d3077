#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running program per user and display: a later start hands its files to the running one
// over a local socket (a named pipe on Windows) and ends.
namespace RunningInstance {

// The socket's name: in $XDG_RUNTIME_DIR where there is one, else in the temporary folder,
// and named after the user and the display.
QString ServerName();

// Held while a start looks for a running program and, finding none, begins to listen, so that
// two starts at once do not both take the name.
class StartLock
{
public:
    StartLock();
    ~StartLock();
    void unlock();

private:
    std::unique_ptr<QLockFile> m_lock;
};

// Gives `files` to the running program. Returns true when it took them; false when none runs
// (a socket left by a program that died counts as none), or it refused them because it is
// closing, or it did not answer in time.
bool HandOver(const QStringList &files);

} // namespace RunningInstance

// Listens for later starts and passes their files to a receiver, which answers whether it took
// them.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    using Receiver = std::function<bool(const QStringList &files)>;

    explicit InstanceServer(Receiver receiver, QObject *parent = nullptr);
    ~InstanceServer() override;

    // Takes the name, replacing a socket that nobody listens on. Call while holding the
    // StartLock after HandOver() found no running program.
    bool listen();

private:
    void readRequest(QLocalSocket *socket);

    Receiver m_receiver;
    QLocalServer *m_server;
};
