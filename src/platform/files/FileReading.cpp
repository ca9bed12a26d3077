#include "platform/files/FileReading.h"

#include "platform/files/FileIdentity.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <future>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

struct ReadAhead
{
    QString path;
    // Taken before the reading, as a reader of the file takes it.
    FileIdentity identity;
    std::future<FileReading::Content> content;
};

// The start-up's file read ahead, by the main thread alone.
std::optional<ReadAhead> readAheadFile;

FileReading::Content readNow(const QString &path, qint64 limit);

#ifdef Q_OS_UNIX
// Most of reading a big file is the copy out of the system's cache and the first touch of fresh
// memory, which two threads share out, each its own half: 1 GB was drawn in 390-420 ms so,
// against 650-680 on one thread. With four, their page faults held up the start-up's own
// memory, and the window came 130-280 ms later.
constexpr qint64 ReadInPartsAbove = qint64(64) << 20;
constexpr int ReadingParts = 2;

// Reads the first `size` bytes of `file` into `into` in parts at once, without moving the file's
// position; true when every part was read whole. A part cut short (the file shrank, or an error)
// leaves the file to be read again from its start, on one thread.
bool readInParts(QFile &file, char *into, qint64 size)
{
    const int descriptor = file.handle();
    const qint64 part = size / ReadingParts + 1;
    std::vector<std::future<bool>> parts;
    for (qint64 from = 0; from < size; from += part) {
        const qint64 to = std::min(from + part, size);
        parts.push_back(std::async(std::launch::async, [descriptor, into, from, to] {
            for (qint64 at = from; at < to;) {
                const ssize_t got = ::pread(descriptor, into + at, size_t(to - at), off_t(at));
                if (got <= 0 && !(got < 0 && errno == EINTR))
                    return false;
                at += std::max<ssize_t>(got, 0);
            }
            return true;
        }));
    }
    bool whole = true;
    for (std::future<bool> &read : parts)
        whole = read.get() && whole;
    return whole && file.seek(size);
}
#endif

} // namespace

FileReading::Content FileReading::readAll(const QString &path, qint64 limit)
{
    if (readAheadFile && readAheadFile->path == path && limit == Limit) {
        ReadAhead ahead = std::move(*readAheadFile);
        readAheadFile.reset();
        Content content = ahead.content.get();
        if (content.bytes && FileIdentity::of(path) == ahead.identity)
            return content;
    }
    return readNow(path, limit);
}

void FileReading::readAhead(const QString &path)
{
    dropReadAhead();
    const FileIdentity identity = FileIdentity::of(path);
    if (!identity.isFile)
        return;
    readAheadFile = ReadAhead {
        path, identity, std::async(std::launch::async, [path] { return readNow(path, Limit); })};
}

void FileReading::dropReadAhead()
{
    // The future's end waits for the reading.
    readAheadFile.reset();
}

namespace {

#ifdef Q_OS_UNIX
// Opens `path` for reading only when it is a regular file when opened: a path checked before and
// swapped for a FIFO since would otherwise hold the open, and the thread, until a writer came.
bool openRegularFile(QFile &file, const QString &path, QString &reason)
{
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat status
    { };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        reason = FileReading::notAFile(path);
        if (reason.isEmpty())
            reason = QCoreApplication::translate("FileReading", "It is not a file.");
        return false;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return file.open(
        descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
}
#endif

FileReading::Content readNow(const QString &path, qint64 limit)
{
    QFile file;
#ifdef Q_OS_UNIX
    if (QString reason; !openRegularFile(file, path, reason))
        return {std::nullopt, reason.isEmpty() ? file.errorString() : reason};
#else
    file.setFileName(path);
    // A file another program holds open and shares with nobody says so here (on Windows).
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {std::nullopt, file.errorString()};
#endif
    const QString tooBig = FileReading::tooBigReason(limit);
    // The size a file reports is only a hint: some report 0 and never end. Some also take only
    // whole records, so the buffer grows in 64 KiB steps.
    constexpr qint64 bump = 1 << 16;
    if (file.size() > limit)
        return {std::nullopt, tooBig};
    QByteArray bytes(std::min((file.size() / bump + 1) * bump, limit + bump), Qt::Uninitialized);
    qint64 size = 0;
#ifdef Q_OS_UNIX
    // Then on as below, for what a file that grew has more.
    if (file.size() > ReadInPartsAbove && readInParts(file, bytes.data(), file.size()))
        size = file.size();
#endif
    for (;;) {
        if (size == bytes.size())
            bytes.resize(std::min(size * 2, limit + bump));
        const qint64 got = file.read(bytes.data() + size, bytes.size() - size);
        if (got < 0)
            return {std::nullopt, file.errorString()};
        if (got == 0)
            break;
        size += got;
        if (size > limit)
            return {std::nullopt, tooBig};
    }
    bytes.resize(size);
    return {bytes, {}};
}

} // namespace

QString FileReading::tooBigReason(qint64 limit)
{
    constexpr qint64 mebi = qint64(1) << 20;
    constexpr qint64 gibi = qint64(1) << 30;
    const QString size = limit % gibi == 0
        ? QCoreApplication::translate("FileReading", "%1 GiB").arg(limit / gibi)
        : limit % mebi == 0 ? QCoreApplication::translate("FileReading", "%1 MiB").arg(limit / mebi)
                            : QCoreApplication::translate("FileReading", "%1 bytes").arg(limit);
    return QCoreApplication::translate(
        "FileReading", "The file is larger than %1, the most a document can hold.")
        .arg(size);
}

QString FileReading::notAFile(const QString &path)
{
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("It is a folder, not a file.");
    if (!file.exists())
        return file.isSymLink() ? QStringLiteral("It is a link to a file that is not there.")
                                : QStringLiteral("There is no such file.");
    if (file.isFile())
        return {};
#ifdef Q_OS_UNIX
    // What it is instead: reading a device such as /dev/zero or a pipe would never end.
    struct stat status
    { };
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        if (S_ISFIFO(status.st_mode))
            return QCoreApplication::translate("FileReading", "It is a pipe (FIFO), not a file.");
        if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
            return QCoreApplication::translate("FileReading", "It is a device, not a file.");
        if (S_ISSOCK(status.st_mode))
            return QCoreApplication::translate("FileReading", "It is a socket, not a file.");
    }
#endif
    return QCoreApplication::translate("FileReading", "It is not a file.");
}
