#pragma once

#include <QString>

// What the file system says about a file without reading it: enough to tell that it was written
// to, or replaced by another file, since it was last looked at.
struct FileIdentity
{
    // Whether anything is there, a symbolic link that leads nowhere included.
    bool exists = false;
    // Whether the path itself is a symbolic link.
    bool isLink = false;
    // Whether a regular file is there (a symbolic link counts as what it points to).
    bool isFile = false;
    qint64 size = 0;
    // The last modification, in nanoseconds since 1970 where the system keeps them that finely.
    qint64 modified = 0;
    // Which file it is on which device; 0 where the system names none.
    quint64 device = 0;
    quint64 inode = 0;

    static FileIdentity of(const QString &path);

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
