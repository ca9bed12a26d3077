#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalSocket;
class QLockFile;

// One running program per user and display: a later start hands its files to the running one
// over a local socket (a named pipe on Windows) and ends.
//
// The socket is the user's alone: it lies in a folder only the user can enter, and each side
// checks that the other runs as the same user. A hand-over takes three steps, so that a start
// that gave up waiting is never also served: the start sends its files, the frame answers
// whether it takes them, and only once the start confirms does the frame open them.
namespace RunningInstance {

// The display as its server knows it: ":240", ":240.0" and "unix:240" are one. `given` is the
// -display option's value, "" for the environment's display.
QString DisplayName(const QString &given = QString());

// The socket's name: in $XDG_RUNTIME_DIR where there is one, else in a folder of the user's own
// in the temporary folder, named after the display. "" when no such folder can be had (one
// that another user made or can write to is refused): the start then stays on its own.
QString ServerName(const QString &display = QString());

// The most a request may carry, so that what a frame reads is bounded before it allocates.
constexpr qsizetype MaxRequestBytes = 1 << 20;
constexpr int MaxRequestFiles = 10000;

// Held while a start looks for a running program and, finding none, begins to listen, so that
// two starts at once do not both take the name.
class StartLock
{
public:
    explicit StartLock(const QString &display = QString());
    ~StartLock();
    void unlock();

private:
    std::unique_ptr<QLockFile> m_lock;
};

enum class Answer {
    // The running program took the files.
    Taken,
    // It is closing and took nothing; it will not listen for long.
    Refused,
    // Something listens but did not answer in time (a frame stopped or too busy): it keeps the
    // name, and the start opens its own frame.
    NoAnswer,
    // Nobody listens (a socket left by a program that died counts as nobody).
    NobodyThere,
    // What listens runs as another user, or there is no private place for a socket at all: it
    // was told nothing.
    Stranger,
};

// Gives `files` to the running program, which must be absolute paths.
Answer HandOver(const QStringList &files, const QString &display = QString());

// Whether a program of this user listens for the display's starts, asking it nothing: a start
// with a frame of its own places that frame beside the running one.
bool SomeoneListens(const QString &display = QString());

// Whether a start that got `answer` takes the name for its own frame.
bool TakesOverAfter(Answer answer);

} // namespace RunningInstance

// Listens for later starts and passes their files to a receiver.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    // Whether files may be handed over now (false while the frame is closing).
    using Taking = std::function<bool()>;
    // Takes the files of a start that confirmed the hand-over; false refuses them after all (the
    // frame began closing meanwhile), and the start opens them itself.
    using Receiver = std::function<bool(const QStringList &files)>;

    InstanceServer(Taking taking, Receiver receiver, QObject *parent = nullptr);
    ~InstanceServer() override;

    // Takes the name, replacing a socket that nobody listens on. Call while holding the
    // StartLock after HandOver() found that the name may be taken.
    bool listen(const QString &display = QString());

    // How many starts may be connected at once; more are closed at once, the server stays.
    static constexpr int MaxConnections = 32;
    // How long a start may take to send its request and confirm.
    static constexpr int ConnectionTimeout = 3000;

private:
    class Listener;
    class Connection;

    void accept(QLocalSocket *socket);

    Taking m_taking;
    Receiver m_receiver;
    std::unique_ptr<Listener> m_listener;
    QSet<Connection *> m_connections;
};
