#pragma once

#include "platform/files/FileLock.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Where the recovery journals live: a private folder in the user's cache, with one folder in it
// for each running frame, locked for as long as the frame runs (a lock the system holds for the
// process, FileLock). A folder nobody holds the lock of was left by a frame that did not end
// normally.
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

    // Tells the user, once a run, that the journal of the document `caption` can't be written
    // here, and why.
    void tellCantWrite(const QString &caption, const QString &reason);

    // The running frame's folder, or nullptr.
    static Own *running();

private:
    QString m_path;
    std::unique_ptr<FileLock> m_lock;
    bool m_toldCantWrite = false;
};

// The journals of a frame that did not end normally, locked while this frame deals with them.
struct LeftBehind
{
    QString folder;
    QStringList journals;
    std::unique_ptr<FileLock> lock;

    // Removes the journals and the folder.
    void remove();
};

// Moves a journal that can't be read out of the way, into the folder "set aside" beside the
// frames' folders, where no start looks for journals: nothing is deleted that the user might
// still want. Returns where it went, or "" when it could not be moved (it is then left as it is).
QString setAside(const QString &journal);

// Every frame's folder whose lock nobody holds, locked now by this frame.
std::vector<LeftBehind> findLeftBehind();

} // namespace RecoveryFolder
