#include "platform/files/FileReplacement.h"

#include "platform/files/CacheFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <system_error>

#ifdef Q_OS_LINUX
#include <QRandomGenerator>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#else
#include <QRandomGenerator>

#include <algorithm>
#include <qt_windows.h>
#endif

namespace {

QString systemText(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

// The reasons name no path: the caller's message names the file, once.
QString danglingLink(const QString &target)
{
    return QStringLiteral("It is a symbolic link to %1, which does not exist, and a save does not "
                          "create a file through a link.")
        .arg(QDir::toNativeSeparators(target));
}

QString notAFile()
{
    return QStringLiteral("It is a device or a pipe, not a file.");
}

QString unnamable(const QString &path)
{
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QChar::Null, QStringLiteral("\\0"));
    return QCoreApplication::translate(
        "FileReplacement", "Can't save to %1: the system can't be given this name as it is.")
        .arg(shown);
}

} // namespace

QString FileReplacement::backupFolder()
{
    return CacheFolder::path(QStringLiteral("backups"));
}

#ifdef Q_OS_LINUX

namespace {

// The helpers below that return an int return 0 or the errno of the call that failed.

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        data += written;
        size -= written;
    }
    return 0;
}

// Writes `content` at the end of `fd`. The disk starts writing each few megabytes at once, so
// that the flush at the end waits for little more than the last of them.
int writeContent(int fd, const FileReplacement::Content &content)
{
    constexpr qint64 WritebackStep = 8 << 20;
    int error = 0;
    qint64 written = 0;
    qint64 handedToDisk = 0;
    content([&](QByteArrayView bytes) {
        if (error != 0)
            return;
        error = writeAll(fd, bytes.data(), bytes.size());
        written += bytes.size();
        if (error == 0 && written - handedToDisk >= WritebackStep) {
            ::sync_file_range(fd, handedToDisk, written - handedToDisk, SYNC_FILE_RANGE_WRITE);
            handedToDisk = written;
        }
    });
    return error;
}

// Appends the whole content of `from` to `to`.
int copyContent(int from, int to)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), size_t(buffer.size()), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : 0;
        if (const int error = writeAll(to, buffer.constData(), got))
            return error;
        offset += got;
    }
}

bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

int flush(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Makes a rename or a new name in `folder` last through a power cut.
int flushFolder(const QByteArray &folder)
{
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.isOpen() ? flush(fd.get()) : errno;
}

// The longest name a folder entry may have on the file systems in use.
constexpr qsizetype NameMax = 255;

// How often a new name is drawn again when one is taken, before the save gives up.
constexpr int NameAttempts = 100;

// `fileName` with `suffix`, cut short where both would not fit in a name.
QByteArray withSuffix(const QByteArray &fileName, const QByteArray &suffix)
{
    return fileName.left(NameMax - suffix.size()) + suffix;
}

// What the name of a file being written ends in before its random part: what tells the
// leftovers of a killed save from anyone else's files.
const QByteArray TemporaryTag = ".pelwick-";

// A hidden name beside `fileName`: a dot, the file's name (cut short where it would not fit) and
// the tag with a random part.
QByteArray randomName(const QByteArray &folder, const QByteArray &fileName)
{
    const QByteArray suffix
        = TemporaryTag + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return folder + "/." + fileName.left(NameMax - 1 - suffix.size()) + suffix;
}

// Whether `name` is one randomName() gives for `fileName`.
bool isRandomNameOf(const QByteArray &name, const QByteArray &fileName)
{
    const qsizetype tag = name.lastIndexOf(TemporaryTag);
    if (!name.startsWith('.') || tag < 1)
        return false;
    const QByteArray random = name.mid(tag + TemporaryTag.size());
    const bool isRandom = !random.isEmpty() && random.size() <= 13
        && std::all_of(random.begin(), random.end(),
            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
    const QByteArray kept = name.mid(1, tag - 1);
    return isRandom && (kept == fileName || (name.size() == NameMax && fileName.startsWith(kept)));
}

// A file being written that nobody sees yet. Where the file system allows, it has no name, so
// that a kill leaves nothing behind; elsewhere it has a hidden temporary name, removed on failure.
class NewFile
{
public:
    ~NewFile()
    {
        if (!m_temporaryName.isEmpty())
            ::unlink(m_temporaryName.constData());
    }

    int create(const QByteArray &folder, const QByteArray &fileName, mode_t mode)
    {
        m_folder = folder;
        m_fileName = fileName;
        // An unnamed file is named later through /proc.
        if (::access("/proc/self/fd", X_OK) == 0) {
            m_fd = Descriptor(::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
            if (m_fd.isOpen()) {
                lock();
                return 0;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        for (int attempt = 0; attempt < NameAttempts; ++attempt) {
            const QByteArray name = randomName(folder, fileName);
            m_fd
                = Descriptor(::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode));
            if (m_fd.isOpen()) {
                m_temporaryName = name;
                lock();
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    int fd() const { return m_fd.get(); }

    // Gives the file `name`, which must not exist yet, and keeps it from then on.
    int keepAs(const QByteArray &name)
    {
        if (m_temporaryName.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd.get());
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW)
                != 0)
                return errno;
        } else {
            if (::link(m_temporaryName.constData(), name.constData()) != 0)
                return errno;
            ::unlink(m_temporaryName.constData());
            m_temporaryName.clear();
        }
        return 0;
    }

    // Puts the file in the place of `target`.
    int replace(const QByteArray &target)
    {
        for (int attempt = 0; m_temporaryName.isEmpty(); ++attempt) {
            const QByteArray name = randomName(m_folder, m_fileName);
            const int error = keepAs(name);
            if (error == 0)
                m_temporaryName = name;
            else if (error != EEXIST || attempt + 1 == NameAttempts)
                return error;
        }
        if (::rename(m_temporaryName.constData(), target.constData()) != 0)
            return errno;
        m_temporaryName.clear();
        return flushFolder(m_folder);
    }

    Descriptor release() { return std::move(m_fd); }

private:
    // Held while the file is being written, so that clearing the leftovers of killed saves never
    // takes a file a live save is writing. A file system that takes no lock still gets the file.
    void lock() { ::flock(m_fd.get(), LOCK_EX | LOCK_NB); }

    Descriptor m_fd;
    QByteArray m_folder;
    QByteArray m_fileName;
    QByteArray m_temporaryName;
};

// The folder and the name of `path`, as bytes: a name that is not UTF-8 keeps its own bytes,
// which a way through QString would turn into others.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
}

QByteArray fileNameOf(const QByteArray &path)
{
    return path.sliced(path.lastIndexOf('/') + 1);
}

// The file a save writes: the absolute `path`, or the file its chain of symbolic links ends in.
QByteArray resolved(const QByteArray &path)
{
    QByteArray file = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status;
        if (::lstat(file.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(file.constData(), target.data(), size_t(target.size()));
        if (size <= 0 || size == target.size())
            break;
        target.truncate(size);
        file = target.startsWith('/') ? target : folderOf(file) + '/' + target;
    }
    return file;
}

// The names of the file's extended attributes (its ACL among them), or nothing when they can't
// be listed.
std::optional<QList<QByteArray>> attributeNames(const QByteArray &path)
{
    QByteArray names;
    for (;;) {
        const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(QList<QByteArray>()) : std::nullopt;
        names.resize(size);
        const ssize_t got = ::listxattr(path.constData(), names.data(), size_t(size));
        if (got >= 0) {
            names.resize(got);
            break;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    QList<QByteArray> list = names.split('\0');
    list.removeAll(QByteArray());
    return list;
}

bool copyAttribute(const QByteArray &path, const QByteArray &name, int to)
{
    QByteArray value;
    for (;;) {
        const ssize_t size = ::getxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(size);
        const ssize_t got = ::getxattr(path.constData(), name.constData(), value.data(), size);
        if (got >= 0) {
            value.resize(got);
            break;
        }
        if (errno != ERANGE)
            return false;
    }
    return ::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) == 0;
}

// The mark an in-place save gives the file and its backup while the file is being written: the
// file's device and inode and a random part. A backup is offered back only while the file
// carries its mark, so a save that finished since, through any of the file's names, leaves the
// backups of older ones unoffered.
const char *const SaveMark = "user.pelwick.unfinished-save";

QByteArray identityText(const struct stat &file)
{
    return QByteArray::number(quint64(file.st_dev)) + ':' + QByteArray::number(quint64(file.st_ino))
        + ':';
}

QByteArray newMark(const struct stat &file)
{
    return identityText(file) + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// The mark of the file at `path` itself (never of what a link leads to), or "".
QByteArray markOf(const QByteArray &path)
{
    char value[64];
    const ssize_t size = ::lgetxattr(path.constData(), SaveMark, value, sizeof value);
    return size > 0 ? QByteArray(value, size) : QByteArray();
}

// Gives the new file the old one's owner, group, ACL, extended attributes and mode; false when
// it can't have all of them.
bool keepAttributes(int fd, const QByteArray &oldPath, const struct stat &old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    const std::optional<QList<QByteArray>> names = attributeNames(oldPath);
    if (!names)
        return false;
    for (const QByteArray &name : *names) {
        // The new file is whole: no save of it is unfinished.
        if (name == SaveMark)
            continue;
        if (!copyAttribute(oldPath, name, fd))
            return false;
    }
    // After the owner and the ACL, which can clear the set-ID bits.
    constexpr mode_t modeBits = 07777;
    if (::fchmod(fd, old.st_mode & modeBits) != 0)
        return false;
    struct stat now;
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid
        && (now.st_mode & modeBits) == (old.st_mode & modeBits);
}

// Writes `content` to a new file beside `target` that then takes its place. Nothing when the new
// file could not be made or could not keep what the old one (`old`) has, and everything is as
// it was.
std::optional<int> replace(
    const QByteArray &target, const struct stat *old, const FileReplacement::Content &content)
{
    NewFile file;
    if (const int error = file.create(folderOf(target), fileNameOf(target), old ? 0600 : 0666))
        return old && !isDiskFull(error) ? std::nullopt : std::optional(error);
    if (const int error = writeContent(file.fd(), content))
        return error;
    // After the writing, which clears set-ID bits and file capabilities.
    if (old && !keepAttributes(file.fd(), target, *old))
        return std::nullopt;
    if (const int error = flush(file.fd()))
        return error;
    return file.replace(target);
}

// The old content of a file written in place, whole on disk under a name of its own.
struct Backup
{
    Descriptor fd;
    QByteArray name;

    int make(int source, const struct stat &old, const QByteArray &folder,
        const QByteArray &fileName, const QByteArray &mark)
    {
        NewFile file;
        int error = file.create(folder, fileName, 0600);
        if (error == 0)
            error = copyContent(source, file.fd());
        if (error == 0) {
            giveOwnerAndMode(file.fd(), old);
            // Flushed with the content, before the backup has its name. Where the file system
            // keeps no mark, the backup still keeps the content, and the failure's message names
            // it, but opening the file does not offer it.
            ::fsetxattr(file.fd(), SaveMark, mark.constData(), size_t(mark.size()), 0);
            error = flush(file.fd());
        }
        for (int number = 1; error == 0; ++number) {
            QByteArray suffix = ".pelwick-backup";
            if (number > 1)
                suffix += '-' + QByteArray::number(number);
            const QByteArray backupName = folder + '/' + withSuffix(fileName, suffix);
            error = file.keepAs(backupName);
            if (error == 0) {
                fd = file.release();
                name = backupName;
                return flushFolder(folder);
            }
            if (error == EEXIST && number < 100)
                error = 0;
        }
        return error;
    }

    // The owner of the file can read the backup of its content and, in a sticky folder, remove
    // it. Where the owner or group can't be given, the backup stays the writer's own.
    static void giveOwnerAndMode(int fd, const struct stat &old)
    {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0)
            return;
        ::fchmod(fd, old.st_mode & 0777);
    }

    int makeBesideOrInCache(
        int source, const struct stat &old, const QByteArray &target, const QByteArray &mark)
    {
        const int besideError = make(source, old, folderOf(target), fileNameOf(target), mark);
        if (besideError == 0)
            return 0;
        const QString cache = FileReplacement::backupFolder();
        // The backups hold other people's text: only their owner may look in.
        if (QDir().mkpath(cache))
            QFile::setPermissions(cache, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const int cacheError
            = make(source, old, QFile::encodeName(cache), fileNameOf(target), mark);
        // A full disk is the reason the user can act on, not what the cache said after it.
        return cacheError != 0 && isDiskFull(besideError) ? besideError : cacheError;
    }

    void remove()
    {
        ::unlink(name.constData());
        flushFolder(folderOf(name));
    }
};

int rewrite(int fd, const std::function<int(int)> &writeContent)
{
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return errno;
    if (const int error = writeContent(fd))
        return error;
    return flush(fd);
}

// Writes `content` into the existing file `target` after a flushed backup copy of its content.
QString writeInPlace(const QByteArray &target, const FileReplacement::Content &content)
{
    // Not blocking, and looked at again, in case a FIFO or a link took the file's place
    // meanwhile (`target` is the end of any chain of links already).
    const Descriptor file(::open(target.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen())
        return systemText(errno);
    struct stat opened;
    if (::fstat(file.get(), &opened) != 0)
        return systemText(errno);
    if (!S_ISREG(opened.st_mode))
        return notAFile();
    const QByteArray mark = newMark(opened);
    Backup backup;
    if (const int error = backup.makeBesideOrInCache(file.get(), opened, target, mark))
        return systemText(error);
    // Until the file is whole again it carries its backup's mark, on disk before the file is
    // cut (a power cut then leaves both); a stale mark of an earlier save that did not finish
    // goes with it.
    if (::fsetxattr(file.get(), SaveMark, mark.constData(), size_t(mark.size()), 0) == 0)
        flush(file.get());
    const auto finished = [&] {
        backup.remove();
        ::fremovexattr(file.get(), SaveMark);
    };
    const int error = rewrite(file.get(), [&content](int fd) { return writeContent(fd, content); });
    if (error == 0) {
        finished();
        return {};
    }
    const int restoreError
        = rewrite(file.get(), [&backup](int fd) { return copyContent(backup.fd.get(), fd); });
    if (restoreError == 0) {
        finished();
        return systemText(error);
    }
    return systemText(error)
        + QStringLiteral("\n\nThe file's old content is kept in %1.")
              .arg(QFile::decodeName(backup.name));
}

// Removes the file `name` in `folder` when it is the leftover of a killed save of a file owned
// by `owner`: a regular file with one name, the user's own (or, for the superuser, the file's
// owner's, which a save gives it before its rename), that no live save holds locked.
void removeLeftover(int folder, const char *name, uid_t owner)
{
    const Descriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat found;
    if (!fd.isOpen() || ::fstat(fd.get(), &found) != 0 || !S_ISREG(found.st_mode)
        || found.st_nlink != 1)
        return;
    const uid_t user = ::geteuid();
    if (found.st_uid != user && !(user == 0 && found.st_uid == owner))
        return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // Still the same file under that name.
    struct stat named;
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == found.st_dev
        && named.st_ino == found.st_ino)
        ::unlinkat(folder, name, 0);
}

} // namespace

void FileReplacement::clearLeftovers(const QString &path)
{
    const QByteArray target = resolved(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
    struct stat file;
    const uid_t owner = ::stat(target.constData(), &file) == 0 ? file.st_uid : ::geteuid();
    const QByteArray fileName = fileNameOf(target);
    for (const QByteArray &folder : {folderOf(target), QFile::encodeName(backupFolder())}) {
        DIR *dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            if (isRandomNameOf(QByteArray(entry->d_name), fileName))
                removeLeftover(::dirfd(dir), entry->d_name, owner);
        }
        ::closedir(dir);
    }
}

bool FileReplacement::isLeftBackupOf(const QString &backup, const QString &path)
{
    const QByteArray backupName = QFile::encodeName(backup);
    const QByteArray fileName = QFile::encodeName(path);
    struct stat kept;
    struct stat file;
    if (::lstat(backupName.constData(), &kept) != 0 || !S_ISREG(kept.st_mode)
        || ::stat(fileName.constData(), &file) != 0 || !S_ISREG(file.st_mode)
        || (kept.st_dev == file.st_dev && kept.st_ino == file.st_ino))
        return false;
    // As Backup::giveOwnerAndMode leaves it.
    const bool filesOwn = kept.st_uid == file.st_uid && kept.st_gid == file.st_gid
        && (kept.st_mode & 07777) == (file.st_mode & 0777);
    // Where the file's owner could not be given: the writer's, with the group a new file gets.
    struct stat folder;
    const bool newFilesGroup = kept.st_gid == ::getegid()
        || (::stat(folderOf(backupName).constData(), &folder) == 0 && (folder.st_mode & S_ISGID)
            && kept.st_gid == folder.st_gid);
    const bool writersOwn
        = kept.st_uid == ::geteuid() && newFilesGroup && (kept.st_mode & 07777) == 0600;
    if (!filesOwn && !writersOwn)
        return false;
    const QByteArray mark = markOf(QFile::encodeName(QFileInfo(path).canonicalFilePath()));
    return mark.startsWith(identityText(file)) && markOf(backupName) == mark;
}

void FileReplacement::giveOwnerAndMode(const QString &copy, const QString &original)
{
    struct stat from;
    if (::stat(QFile::encodeName(original).constData(), &from) != 0)
        return;
    const Descriptor fd(::open(
        QFile::encodeName(copy).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat now;
    if (!fd.isOpen() || ::fstat(fd.get(), &now) != 0 || !S_ISREG(now.st_mode))
        return;
    // Where the owner can't be given, the copy stays the writer's, with the file's mode.
    [[maybe_unused]] const int ownerGiven = ::fchown(fd.get(), from.st_uid, from.st_gid);
    ::fchmod(fd.get(), from.st_mode & 0777);
}

QString FileReplacement::write(const QString &path, const Content &content, Links links)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray named = QFile::encodeName(absolute);
    // The system would take a name cut at a NUL, or other bytes than the name, for another file.
    if (named.contains('\0') || QFile::decodeName(named) != absolute)
        return unnamable(path);
    clearLeftovers(path);
    struct stat old;
    const bool exists = ::lstat(named.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return systemText(errno);
    const bool isLink = exists && S_ISLNK(old.st_mode);
    // A link that is not to be followed is replaced like a file that isn't there.
    if (isLink && links == Links::Replace) {
        const int error = replace(named, nullptr, content).value_or(0);
        return error ? systemText(error) : QString();
    }
    const QByteArray target = isLink ? resolved(named) : named;
    if (::stat(target.constData(), &old) != 0) {
        if (errno != ENOENT)
            return systemText(errno);
        if (isLink)
            return danglingLink(QFile::decodeName(target));
        // A new file: there is nothing to keep, so this always gives an answer.
        const int error = replace(target, nullptr, content).value_or(0);
        return error ? systemText(error) : QString();
    }
    if (S_ISDIR(old.st_mode))
        return systemText(EISDIR);
    if (!S_ISREG(old.st_mode))
        return notAFile();
    // Permission bits that let nobody write hold for the superuser too.
    if ((old.st_mode & 0222) == 0)
        return systemText(EACCES);
    if (::access(target.constData(), W_OK) != 0)
        return systemText(errno);
    if (old.st_nlink > 1)
        return writeInPlace(target, content);
    if (const std::optional<int> error = replace(target, &old, content))
        return *error ? systemText(*error) : QString();
    return writeInPlace(target, content);
}

#else

namespace {

QString windowsText(DWORD code)
{
    return qt_error_string(int(code));
}

// Marks the open file to go when its handle closes, or takes the mark back.
bool markForDeletion(HANDLE handle, bool remove)
{
    FILE_DISPOSITION_INFO disposition {remove};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)
        != 0;
}

// A file beside `target` that nobody uses, with the new content flushed to the disk. Returns
// its name, or "" and the error in `error`. Until it is whole it is marked for deletion, so that
// a kill, which closes the handle, leaves no half-written file beside the user's (where the file
// system takes no mark, a failure still removes it).
QString writeBeside(const QString &target, const FileReplacement::Content &content, QString &error)
{
    const QFileInfo file(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix
            = QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate64(), 0, 36);
        // A folder entry holds at most 255 characters.
        const QString name
            = file.absoluteDir().filePath(file.fileName().left(255 - suffix.size()) + suffix);
        const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(name.utf16()),
            GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            error = windowsText(GetLastError());
            return {};
        }
        const bool marked = markForDeletion(handle, true);
        // The error is taken when a write fails: making the rest of the content may set another.
        DWORD writeError = ERROR_SUCCESS;
        content([&](QByteArrayView bytes) {
            for (qsizetype at = 0; writeError == ERROR_SUCCESS && at < bytes.size();) {
                const DWORD size = DWORD(std::min<qsizetype>(bytes.size() - at, 1 << 30));
                DWORD written = 0;
                if (!WriteFile(handle, bytes.data() + at, size, &written, nullptr))
                    writeError = GetLastError();
                else if (written == 0)
                    writeError = ERROR_WRITE_FAULT;
                at += written;
            }
        });
        const bool whole = writeError == ERROR_SUCCESS && FlushFileBuffers(handle)
            && (!marked || markForDeletion(handle, false));
        const DWORD code = writeError != ERROR_SUCCESS ? writeError : GetLastError();
        CloseHandle(handle);
        if (whole)
            return name;
        DeleteFileW(reinterpret_cast<const wchar_t *>(name.utf16()));
        error = windowsText(code);
        return {};
    }
    error = windowsText(ERROR_FILE_EXISTS);
    return {};
}

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

// The attributes a save keeps; read-only is refused before, and the rest belong to the file
// system (compressed, encrypted, sparse) rather than to what the user chose.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
    | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Gives `file` the kept ones of `attributes`.
void giveAttributes(const QString &file, DWORD attributes)
{
    const DWORD now = GetFileAttributesW(wide(file));
    if (attributes == INVALID_FILE_ATTRIBUTES || now == INVALID_FILE_ATTRIBUTES
        || (now & KeptAttributes) == (attributes & KeptAttributes))
        return;
    const DWORD wanted
        = (now & ~(KeptAttributes | FILE_ATTRIBUTE_NORMAL)) | (attributes & KeptAttributes);
    SetFileAttributesW(wide(file), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
}

// Puts `replacement` in the place of the existing `target`. ReplaceFileW keeps the old file's
// attributes, security descriptor, alternate data streams and creation time; the attributes are
// checked after it all the same, as not every implementation keeps them. Where the file system
// can't replace that way, the new file gets the old attributes and is moved over it.
QString replaceExisting(const QString &target, const QString &replacement)
{
    const DWORD attributes = GetFileAttributesW(wide(target));
    if (ReplaceFileW(wide(target), wide(replacement), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
            nullptr)) {
        giveAttributes(target, attributes);
        return {};
    }
    DWORD code = GetLastError();
    // The old file could not be removed because a program holds it open.
    if (code == ERROR_UNABLE_TO_REMOVE_REPLACED)
        code = ERROR_SHARING_VIOLATION;
    const bool unsupported = code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED
        || code == ERROR_INVALID_PARAMETER || code == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
    if (!unsupported)
        return windowsText(code);
    giveAttributes(replacement, attributes);
    if (MoveFileExW(
            wide(replacement), wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return windowsText(GetLastError());
}

} // namespace

QString FileReplacement::write(const QString &path, const Content &content, Links links)
{
    // The system would take the name up to a NUL for another file.
    if (path.contains(QChar::Null))
        return unnamable(path);
    QFileInfo target(path);
    if (target.isSymLink() && links == Links::Follow) {
        const QString end = target.symLinkTarget();
        if (!QFileInfo::exists(end))
            return danglingLink(end);
        target.setFile(end);
    }
    const QString name = QDir::toNativeSeparators(target.absoluteFilePath());
    const bool replacesLink = target.isSymLink();
    if (target.exists() && !replacesLink && !target.isFile() && !target.isDir())
        return notAFile();
    // In the words Qt's own saving had for it.
    if (target.isDir() && !replacesLink)
        return QStringLiteral("Filename refers to a directory");
    // Permission bits that let nobody write hold for an administrator too.
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (target.isFile() && !replacesLink
        && (!target.isWritable() || !(target.permissions() & anyWrite)))
        return systemText(EACCES);
    QString error;
    const QString replacement = writeBeside(name, content, error);
    if (replacement.isEmpty())
        return error;
    if (target.exists() && !replacesLink)
        error = replaceExisting(name, replacement);
    else if (!MoveFileExW(
                 wide(replacement), wide(name), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = windowsText(GetLastError());
    if (!error.isEmpty())
        DeleteFileW(wide(replacement));
    return error;
}

// A save here leaves no backups, and the file it writes beside the old one is marked to go until
// it is whole, so that a kill leaves none.
void FileReplacement::clearLeftovers(const QString &) { }

bool FileReplacement::isLeftBackupOf(const QString &, const QString &)
{
    return false;
}

void FileReplacement::giveOwnerAndMode(const QString &copy, const QString &original)
{
    QFile::setPermissions(copy, QFileInfo(original).permissions());
}

#endif

QString FileReplacement::write(const QString &path, const QByteArray &bytes, Links links)
{
    return write(
        path, [&bytes](const auto &put) { put(bytes); }, links);
}
