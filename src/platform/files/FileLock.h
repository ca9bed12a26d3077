#pragma once

#include <QString>

// A lock that the system holds for a running process and lets go of when the process ends, however
// it ends: flock(2) on the file's open description, LockFileEx on Windows. A process id written in
// the file would not do: in a PID namespace every start is process 1, and Windows gives ids again.
class FileLock
{
public:
    FileLock() = default;
    ~FileLock() { unlock(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Makes `path` where it is missing (mode 0600) and locks it, unless another process holds it.
    bool tryLock(const QString &path);
    bool isLocked() const;
    // Removes the file while it is still held, so nobody takes a lock on a name about to go.
    void removeAndUnlock();
    void unlock();

private:
    QString m_path;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};
