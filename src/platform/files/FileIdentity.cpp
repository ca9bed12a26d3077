/*
 * Takes a snapshot of a path's metadata for comparing with a later one; it returns early when
 * there is no regular file, leaving size, time and the rest at their defaults.
 */
#include "platform/files/FileIdentity.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

FileIdentity FileIdentity::of(const QString &path)
{
    FileIdentity identity;
#ifdef Q_OS_LINUX
    // stat() keeps nanoseconds and the inode, so a file replaced within the same millisecond, or
    // renamed over the old one, still shows.
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    { };
    if (::lstat(name.constData(), &status) != 0)
        return identity;
    identity.exists = true;
    identity.isLink = S_ISLNK(status.st_mode);
    // This call follows a link and overwrites `status`, so isLink has to be read before it.
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return identity;
    identity.isFile = true;
    identity.size = status.st_size;
    // 2 s and 5 ns give 2000000005.
    identity.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
#else
    const QFileInfo info(path);
    identity.exists = info.exists() || info.isSymLink();
    identity.isLink = info.isSymLink();
    if (!info.isFile())
        return identity;
    identity.isFile = true;
    identity.size = info.size();
    // Milliseconds scaled to nanoseconds: 1500 becomes 1500000000.
    identity.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return identity;
}
