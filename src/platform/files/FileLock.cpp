#include "platform/files/FileLock.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

bool FileLock::tryLock(const QString &path)
{
    unlock();
    // Shared for reading, writing and deleting: only the byte-range lock keeps others out, so a
    // later start can look at it and the holder can remove it.
    HANDLE handle = ::CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
        GENERIC_READ | GENERIC_WRITE | DELETE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    OVERLAPPED whole {};
    if (!::LockFileEx(
            handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        ::CloseHandle(handle);
        return false;
    }
    m_handle = handle;
    m_path = path;
    return true;
}

bool FileLock::isLocked() const
{
    return m_handle != nullptr;
}

void FileLock::removeAndUnlock()
{
    if (!isLocked())
        return;
    QFile::remove(m_path);
    unlock();
}

void FileLock::unlock()
{
    if (!m_handle)
        return;
    ::CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
    m_path.clear();
}

#else

bool FileLock::tryLock(const QString &path)
{
    unlock();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The holder before may have removed the file between our open and our lock: a lock on a file
    // that has no name any more holds nothing.
    struct stat held
    { };
    struct stat named
    { };
    if (::fstat(fd, &held) != 0 || ::stat(name.constData(), &named) != 0
        || held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

bool FileLock::isLocked() const
{
    return m_fd >= 0;
}

void FileLock::removeAndUnlock()
{
    if (!isLocked())
        return;
    QFile::remove(m_path);
    unlock();
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

#endif
