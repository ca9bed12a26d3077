#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Where the recovery journals live: a private folder in the user's cache, with one folder in it
// for each running frame, locked for as long as the frame runs. A folder nobody holds the lock of
// was left by a frame that did not end normally.
namespace RecoveryFolder {

// The folder that holds every frame's folder.
QString root();

// This frame's folder, and its lock.
class Own
{
public:
    // Makes the folder; journals go nowhere when it can't be made.
    Own();
    // Lets the folder go as it is: its journals are then found by the next start.
    ~Own();
    Own(const Own &) = delete;
    Own &operator=(const Own &) = delete;

    QString path() const { return m_path; }
    bool isOpen() const { return !m_path.isEmpty(); }
    // The normal end: the journals, the folder and its lock go.
    void remove();

    // Tells the user, once a run, that journals can't be written here.
    void tellCantWrite();

    // The running frame's folder, or nullptr.
    static Own *running();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_toldCantWrite = false;
};

// The journals of a frame that did not end normally, locked while this frame deals with them.
struct LeftBehind
{
    QString folder;
    QStringList journals;
    std::unique_ptr<QLockFile> lock;

    // Removes the journals and the folder.
    void remove();
};

// Every frame's folder whose lock nobody holds, locked now by this frame.
std::vector<LeftBehind> findLeftBehind();

} // namespace RecoveryFolder
