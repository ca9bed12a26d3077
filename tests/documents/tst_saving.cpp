// Saving as the file system sees it: a full disk, what a file keeps (owner, mode, ACL, extended
// attributes, hard links), saves by another user, read-only mounts, special files and reading
// with a bound. Mounting and giving files away need the superuser; without it those cases skip.
#include "DocumentHelpers.h"
#include "ProgramFixture.h"
#include "SecondUser.h"

#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/files/FileReading.h"
#include "platform/files/FileReplacement.h"
#include "platform/text/TextBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
// The unit in which the full disk tests count room: a tmpfs hands out whole pages, so even a file
// of 3 bytes takes 4096.
constexpr qint64 page = 4096;

// Expected messages are built from the errno value, so the comparisons don't depend on the C
// library's wording.
QString systemError(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

bool isSuperuser()
{
    return geteuid() == 0;
}

// lstat describes a link itself and not what it leads to. The struct starts zeroed, so after a
// failed call no S_IS... test holds for it.
struct stat statOf(const QString &path)
{
    struct stat info
    { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Every extended attribute of the file, the ACL among them, by name.
QMap<QByteArray, QByteArray> attributes(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray names(65536, '\0');
    // The names come back in one buffer, each ended by a NUL. A failure returns -1, which qMax
    // turns into an empty list; the piece after the last NUL is empty and is skipped.
    const ssize_t size = ::listxattr(name.constData(), names.data(), size_t(names.size()));
    QMap<QByteArray, QByteArray> values;
    for (const QByteArray &key : names.left(qMax<ssize_t>(size, 0)).split('\0')) {
        if (key.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t got = ::getxattr(name.constData(), key.constData(), value.data(), 65536);
        // An attribute that can't be read stays in the map with an empty value, so its name still
        // counts in a comparison.
        values.insert(key, value.left(qMax<ssize_t>(got, 0)));
    }
    return values;
}

// An access ACL in the kernel's form: user:nobody:rw- besides the owner's rw-, the group's r--
// and nothing for others.
QByteArray aclGivingNobodyReadWrite()
{
    struct Entry
    {
        quint16 tag, permissions;
        quint32 id;
    };
    constexpr quint32 undefined = 0xFFFFFFFF;
    // Permissions are the usual bits: 6 is rw-, 4 is r-- and 0 is nothing. Only the second entry
    // names a user; the others carry the undefined id.
    const Entry entries[] = {{0x01, 6, undefined}, {0x02, 6, nobody}, {0x04, 4, undefined},
        {0x10, 6, undefined}, {0x20, 0, undefined}};
    QByteArray acl;
    const quint32 version = 2;
    acl.append(reinterpret_cast<const char *>(&version), sizeof version);
    for (const Entry &entry : entries) {
        // The fields are appended one by one to give the exact layout: 4 bytes of version and 2 +
        // 2 + 4 for an entry, so five entries make 44 bytes.
        acl.append(reinterpret_cast<const char *>(&entry.tag), 2);
        acl.append(reinterpret_cast<const char *>(&entry.permissions), 2);
        acl.append(reinterpret_cast<const char *>(&entry.id), 4);
    }
    return acl;
}

// Flags of 0 create the attribute or replace it. False means the file system or the user's rights
// don't allow it, which callers use to skip or to try another kind.
bool setAttribute(const QString &path, const char *name, const QByteArray &value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
               size_t(value.size()), 0)
        == 0;
}

// Hidden and system entries are listed too, so a temporary file left by a save shows up, as do
// FIFOs. Folders are left out, and a folder that doesn't exist gives an empty list. The order is
// by name, so expected lists must be sorted alike.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A file system mounted for one test and unmounted after it. Only the superuser may mount, and a
// sandbox may refuse even him.
class Mount
{
public:
    // The folder is made first, as a mount point must exist, and is passed as the last argument.
    // Without the superuser the mount command isn't run at all. Failure is no error here: callers
    // ask isMounted() and skip.
    Mount(const QString &folder, const QStringList &arguments)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted
            = isSuperuser() && QProcess::execute("mount", arguments + QStringList {folder}) == 0;
    }
    // A Mount is a local of its test, so it is unmounted before init() replaces the temporary
    // folder that holds the mount point.
    ~Mount()
    {
        if (m_mounted)
            QProcess::execute("umount", {m_folder});
    }
    bool isMounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// Fills the disk of `folder` with a filler file, then frees `free` bytes of it again.
void leaveFree(const QString &folder, qint64 free)
{
    const QByteArray name = QFile::encodeName(folder + "/filler");
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const QByteArray chunk(page, 'f');
    qint64 size = 0;
    // Writing stops at the first short or failed write, and size counts whole chunks only. Cutting
    // the filler to size - free then gives back the room asked for: with free at 8192, its last
    // two pages. Files the test needs must be on the disk before this.
    while (::write(fd, chunk.constData(), size_t(chunk.size())) == chunk.size())
        size += chunk.size();
    ::ftruncate(fd, qMax<qint64>(size - free, 0));
    ::close(fd);
}

// The result of writing `bytes` to `path` on a thread of its own, or nothing when the write did
// not end within `milliseconds`: a save that never ends fails the test instead of holding it.
std::optional<QString> writeWithin(const QString &path, const QByteArray &bytes, int milliseconds)
{
    auto result = std::make_shared<std::promise<QString>>();
    std::future<QString> written = result->get_future();
    std::thread([result, path, bytes] {
        result->set_value(FileReplacement::write(path, bytes));
    }).detach();
    if (written.wait_for(std::chrono::milliseconds(milliseconds)) != std::future_status::ready)
        return std::nullopt;
    return written.get();
}

// The names made in `folder` (created, or renamed away) while `write` runs.
QList<QByteArray> namesMadeWhile(const QString &folder, const std::function<void()> &write)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0
        || ::inotify_add_watch(
               watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_FROM)
            < 0)
        return {"(inotify failed)"};
    write();
    QList<QByteArray> names;
    QByteArray events(1 << 16, Qt::Uninitialized);
    for (ssize_t size; (size = ::read(watch, events.data(), size_t(events.size()))) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events.constData() + at);
            if (event->len > 0 && !names.contains(QByteArray(event->name)))
                names << QByteArray(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return names;
}

// The size includes the final CRLF, so 3 gives one letter and "\r\n". A size of 0 gives no bytes
// at all; 1 has no room for the line break and must not be asked for.
QByteArray letters(char letter, qint64 size)
{
    return size > 0 ? QByteArray(size - 2, letter) + "\r\n" : QByteArray();
}

} // namespace

class tst_Saving : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fullDiskWritesAllOrKeepsTheOldFile_data();
    void fullDiskWritesAllOrKeepsTheOldFile();
    void saveKeepsWhatTheFileHad_data();
    void saveKeepsWhatTheFileHad();
    void anotherUserSaves_data();
    void anotherUserSaves();
    void readOnlyMountSaysSo_data();
    void readOnlyMountSaysSo();
    void specialFilesAreNotReplaced_data();
    void specialFilesAreNotReplaced();
    void fileChangedBeforeTheSave_data();
    void fileChangedBeforeTheSave();
    void readingIsBounded_data();
    void readingIsBounded();
    void fileOverTheFormerBoundComesBack();
    void readingStopsAtItsBound_data();
    void readingStopsAtItsBound();
    void aFifoWhenOpenedIsRefusedAtOnce();
    void fileSwappedForALinkAsksFirst_data();
    void fileSwappedForALinkAsksFirst();
    void longNamesSave_data();
    void longNamesSave();
    void backupHasTheFilesOwnerAndMode();
    void saveNeverCreatesAFileThroughALink_data();
    void saveNeverCreatesAFileThroughALink();
    void fullDiskIsNamedAsTheReason();
    void leftoversOfKilledSavesGo_data();
    void leftoversOfKilledSavesGo();
    void nameTheSystemCantTakeIsRefused_data();
    void nameTheSystemCantTakeIsRefused();
    void temporaryNameHoldsTheWholeName_data();
    void temporaryNameHoldsTheWholeName();

private:
    frmNotePad *loaded(const QString &path);
    QString save(frmNotePad *document, const QString &path);
    QString temp(const QString &name) const { return files->filePath(name); }

    ProgramFixture program;
    // One cache folder serves the whole run, while `files` is made anew for each row. A backup
    // left in the cache would therefore be seen by later rows too, which is why cleanup() checks
    // for it.
    QTemporaryDir cache;
    std::unique_ptr<QTemporaryDir> files;
};

void tst_Saving::init()
{
    // Set before the program starts, so that backups sent to the cache land in the test's own
    // folder and not in the user's. Set for each row, as one test points it elsewhere.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    files = std::make_unique<QTemporaryDir>();
    program.start();
}

void tst_Saving::cleanup()
{
    for (frmNotePad *document : OpenDocuments()) {
        DocStates[document->slot()].Modified = false;
        // A file gone with its test's mount leaves a text to keep: closing asks, and keeps none.
        const Document &kept = document->document();
        if (kept.diskState().known && !QFileInfo::exists(kept.path()))
            program.messageAnswers << MessageBoxes::No;
    }
    closeEveryDocument();
    // A backup that stays is a fault unless a test expected it.
    QCOMPARE(filesIn(FileReplacement::backupFolder()), QStringList());
}

frmNotePad *tst_Saving::loaded(const QString &path)
{
    LoadDocument(path);
    frmNotePad *document = program.activeDocument();
    if (!document || document->document().path() != path)
        return nullptr;
    document->Text1->finishLoading();
    return document;
}

// Saves the document to `path`; returns the message shown, or "" when it was saved. A message
// is the system's text, then the path it was saving to on a line of its own; the path is checked
// here, and the rest returned.
QString tst_Saving::save(frmNotePad *document, const QString &path)
{
    // Messages of earlier steps would be taken for this save's, so they go first. The answer is
    // queued before the call because a message box would come up during it.
    program.messages.clear();
    program.messageAnswers << MessageBoxes::Ok;
    const bool saved = DocumentFiles::WriteDocument(document->document(), document->Text1, path);
    // Success must come without a message and failure with one. A mismatch either way returns a
    // text that equals no expected message, so the caller's comparison fails and shows it.
    if (saved != program.messages.isEmpty())
        return QStringLiteral("saved, and a message besides");
    // A save that went well leaves its answer unused; dropped here, it can't answer a later
    // question.
    program.messageAnswers.clear();
    if (saved)
        return QString();
    const QString prompt = program.messages.constFirst().prompt;
    const QString pathLine = QLatin1Char('\n') + QDir::toNativeSeparators(path);
    if (!prompt.endsWith(pathLine))
        return QStringLiteral("a message without the path: ") + prompt;
    // For "No space left on device", a line break and the path, what remains is the system's text
    // alone, ready to compare with systemError().
    return prompt.chopped(pathLine.size());
}

void tst_Saving::fullDiskWritesAllOrKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("linked");
    // The sizes lie around page borders: far below one page, a byte under, a byte over, a byte
    // over four pages, and many pages.
    const qint64 sizes[] = {3, page - 1, page + 1, 16 * 1024 + 1, 100000};
    for (const bool linked : {false, true}) {
        for (const qint64 size : sizes) {
            // Rounded up to whole pages: 16385 bytes need 5 pages, 20480 bytes.
            const qint64 pages = (size + page - 1) / page * page;
            // Free room runs from none to a page more than needed, with half of it, rounded down
            // to a page, in between. The set drops duplicates, which would give rows of the same
            // name: for 3 bytes half a page rounds to 0, leaving 0, 4096 and 8192.
            const std::set<qint64> frees {0, page, pages / 2 / page * page, pages, pages + page};
            for (const qint64 free : frees) {
                QTest::addRow(
                    "%s, %lld bytes, %lld free", linked ? "in place" : "replaced", size, free)
                    << size << free << linked;
            }
        }
    }
}

// The old file is 800 bytes; the document grows to `size` on a disk with `free` bytes left.
void tst_Saving::fullDiskWritesAllOrKeepsTheOldFile()
{
    QFETCH(qint64, size);
    QFETCH(qint64, free);
    QFETCH(bool, linked);
    const QString folder = temp("disk");
    const Mount disk(folder, {"-t", "tmpfs", "-o", "size=512k", "tmpfs"});
    if (!disk.isMounted())
        QSKIP("a small tmpfs can't be mounted here (it needs the superuser, outside a sandbox)");
    const QString path = folder + "/old.txt";
    const QByteArray old = letters('o', 800);
    writeFile(path, old);
    // The second hard link makes the save write in place, since a replacement would leave the
    // other name with the old content.
    if (linked)
        QVERIFY(::link(qPrintable(path), qPrintable(folder + "/link.txt")) == 0);
    frmNotePad *document = loaded(path);
    QVERIFY(document);
    const QByteArray wanted = letters('n', size);
    // The text goes in without its last line break, which the save adds again as CRLF, like the
    // old file's. The saved file is then exactly `size` bytes long.
    document->Text1->setText(QString::fromLatin1(wanted.chopped(2)));
    // Listed before the filler exists, so its name is added by hand and the list sorted again
    // further down.
    const QStringList before = filesIn(folder) << "filler";
    leaveFree(folder, free);

    const QString message = save(document, path);
    const qint64 pages = (size + page - 1) / page * page;
    // Either outcome is accepted here as long as it is whole: all of the new text and an
    // unmodified document, or all of the old and a document still modified. Which one the free
    // room calls for is checked at the end.
    if (message.isEmpty()) {
        QCOMPARE(readFile(path), wanted);
        QVERIFY(!DocStates[document->slot()].Modified);
    } else {
        QCOMPARE(message, systemError(ENOSPC));
        QCOMPARE(readFile(path), old);
        QVERIFY(DocStates[document->slot()].Modified);
    }
    if (linked)
        QCOMPARE(readFile(folder + "/link.txt"), readFile(path));
    QStringList after = before;
    after.sort();
    QCOMPARE(filesIn(folder), after);
    // A disk with room to spare takes the whole text; a replacement needs room for all of it.
    if (free >= pages + page)
        QCOMPARE(message, QString());
    // A replaced file must be saved exactly when its pages fit: 4097 bytes need 8192 free. For a
    // linked file with less than a page to spare beyond that, both outcomes pass.
    if (!linked)
        QCOMPARE(message.isEmpty(), free >= pages);
}

void tst_Saving::saveKeepsWhatTheFileHad_data()
{
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<gid_t>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("acl");
    QTest::addColumn<bool>("linked");
    const QByteArray none;
    QTest::newRow("another user's file") << nobody << nogroup << 0600 << none << false;
    QTest::newRow("a group file, set-group-ID") << uid_t(0) << gid_t(4) << 02755 << none << false;
    // The rest keep the owner and group the file was made with.
    QTest::newRow("sticky") << uid_t(-1) << gid_t(-1) << 01640 << none << false;
    QTest::newRow("an ACL entry user:nobody:rw-")
        << uid_t(-1) << gid_t(-1) << 0640 << aclGivingNobodyReadWrite() << false;
    QTest::newRow("a second hard link") << uid_t(-1) << gid_t(-1) << 0644 << none << true;
}

void tst_Saving::saveKeepsWhatTheFileHad()
{
    QFETCH(uid_t, owner);
    QFETCH(gid_t, group);
    QFETCH(int, mode);
    QFETCH(QByteArray, acl);
    QFETCH(bool, linked);
    // Only the rows that name an owner or a group need the superuser; the others run for any user.
    if ((owner != uid_t(-1) || group != gid_t(-1)) && !isSuperuser())
        QSKIP("giving a file another owner needs the superuser");
    const QString path = temp("kept.txt");
    const QString link = temp("link.txt");
    writeFile(path, "old\n");
    // The owner is changed before the mode, because chown can clear the set-group-ID bit of an
    // executable file: 02755 would turn into 0755.
    QVERIFY(::chown(qPrintable(path), owner, group) == 0);
    QVERIFY(::chmod(qPrintable(path), mode_t(mode)) == 0);
    if (!acl.isEmpty())
        QVERIFY2(
            setAttribute(path, "system.posix_acl_access", acl), "this file system has no ACLs");
    // Not every file system takes both kinds (a tmpfs before Linux 6.6 has no user.*): both are
    // tried.
    const bool userAttribute = setAttribute(path, "user.note", "kept");
    const bool securityAttribute = setAttribute(path, "security.note", "kept too");
    QVERIFY2(userAttribute || securityAttribute, "this file system takes no extended attributes");
    if (linked)
        QVERIFY(::link(qPrintable(path), qPrintable(link)) == 0);
    // Taken after all the set-up, as that changes what stat reports: an ACL whose mask is rw-
    // shows in the group bits, so 0640 reads as 0660.
    const struct stat before = statOf(path);
    const QMap<QByteArray, QByteArray> attributesBefore = attributes(path);
    frmNotePad *document = loaded(path);
    QVERIFY(document);
    document->Text1->setText("new");

    QCOMPARE(save(document, path), QString());
    QCOMPARE(readFile(path), QByteArray("new\n"));
    const struct stat after = statOf(path);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(attributes(path), attributesBefore);
    // Equal attributes would also pass if the ACL had been missing from the start, so its presence
    // is checked by itself.
    QCOMPARE(attributesBefore.contains("system.posix_acl_access"), !acl.isEmpty());
    // Only a linked file needs writing in place; anything else gets a whole new file.
    QCOMPARE(after.st_ino == before.st_ino, linked);
    if (linked)
        QCOMPARE(readFile(link), QByteArray("new\n"));
    // Both lists are in name order, as filesIn() returns them. Anything more in the folder is a
    // leftover of the save.
    const QStringList expected
        = linked ? QStringList {"kept.txt", "link.txt"} : QStringList {"kept.txt"};
    QCOMPARE(filesIn(files->path()), expected);
}

void tst_Saving::anotherUserSaves_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<bool>("inPlace");
    const QByteArray user = "user.note";
    QTest::newRow("the user's own file") << 0777 << nobody << 0640 << user << false;
    // Set-group-ID is tried with the user's own group, which that user may give to a new file, so
    // a replacement can still keep the mode.
    QTest::newRow("the user's own set-group-ID file") << 0777 << nobody << 02770 << user << false;
    // Only the superuser may set security.* attributes, so a new file could not have it.
    QTest::newRow("the user's own file with a security attribute")
        << 0777 << nobody << 0640 << QByteArray("security.note") << true;
    QTest::newRow("an owner the user can't give") << 0777 << uid_t(0) << 0666 << user << true;
    // The folder is the superuser's, so 0755 keeps the user from making a file in it, while 0666
    // still lets the file itself be written.
    QTest::newRow("a folder that takes no new file") << 0755 << uid_t(0) << 0666 << user << true;
}

// The program itself saves as `nobody`, started through setpriv or runuser.
void tst_Saving::anotherUserSaves()
{
    QFETCH(int, folderMode);
    QFETCH(uid_t, owner);
    QFETCH(int, mode);
    QFETCH(QByteArray, attribute);
    QFETCH(bool, inPlace);
    const QStringList runAs = asNobody();
    if (!isSuperuser() || runAs.isEmpty())
        QSKIP("saving as a second user needs the superuser and setpriv or runuser");
    // The program and the files must be within the other user's reach.
    QTemporaryDir top;
    // A QTemporaryDir is open to its owner alone, so without this the other user could not reach
    // anything below it.
    QVERIFY(::chmod(qPrintable(top.path()), 0755) == 0);
    // Running `test -x` as the other user checks each folder on the way to the program as well as
    // its own mode.
    if (QProcess::execute(runAs.constFirst(),
            runAs.mid(1) << "test"
                         << "-x" << PELWICK_SAVEONCE)
        != 0)
        QSKIP("the built test program is out of the other user's reach");
    const QString home = top.filePath("home");
    const QString folder = top.filePath("files");
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(folder));
    // The user gets a home of their own, closed to others, for the settings, cache and runtime
    // files that the environment below points to.
    QVERIFY(::chown(qPrintable(home), nobody, nogroup) == 0);
    QVERIFY(::chmod(qPrintable(home), 0700) == 0);
    QVERIFY(::chmod(qPrintable(folder), mode_t(folderMode)) == 0);
    const QString path = folder + "/theirs.txt";
    writeFile(path, "old\n");
    // As above, the owner comes before the mode, so that chown can't take away the set-group-ID
    // bit.
    QVERIFY(::chown(qPrintable(path), owner, owner == nobody ? nogroup : 0) == 0);
    QVERIFY(::chmod(qPrintable(path), mode_t(mode)) == 0);
    // A tmpfs before Linux 6.6 takes no user.* attributes; the rest of the case holds all the same.
    if (!setAttribute(path, attribute.constData(), "kept") && attribute.startsWith("security."))
        QSKIP("this file system keeps no security attributes");
    const struct stat before = statOf(path);
    const QMap<QByteArray, QByteArray> attributesBefore = attributes(path);

    QProcess saver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these the saver would inherit the superuser's folders, which the other user may not
    // be able to read or write.
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    environment.insert("XDG_RUNTIME_DIR", home);
    saver.setProcessEnvironment(environment);
    saver.start(runAs.constFirst(), runAs.mid(1) << PELWICK_SAVEONCE << path << "new text");
    QVERIFY(saver.waitForFinished(60000));
    // What the saver printed is shown when it fails, as its message boxes can't be seen from this
    // process.
    QVERIFY2(saver.exitCode() == 0, saver.readAllStandardOutput().constData());

    QCOMPARE(readFile(path), QByteArray("new text\n"));
    const struct stat after = statOf(path);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    // An unchanged inode number means the file was written in place; a replacement brings a new
    // one.
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
    QCOMPARE(attributes(path), attributesBefore);
    QCOMPARE(filesIn(folder), QStringList {"theirs.txt"});
    // A save that puts its backup in the cache must remove it again. When no backup was needed the
    // folder may not exist, which lists as empty too.
    QCOMPARE(filesIn(home + "/cache/pelwick/backups"), QStringList());
}

void tst_Saving::readOnlyMountSaysSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("over a file") << "old.txt";
    QTest::newRow("a new file") << "new.txt";
}

void tst_Saving::readOnlyMountSaysSo()
{
    QFETCH(QString, name);
    const QString source = temp("source");
    const QString folder = temp("readonly");
    QDir().mkpath(source);
    writeFile(source + "/old.txt", "old\n");
    const Mount bind(folder, {"--bind", source});
    // The bind mount is made first and turned read-only by a second call. The source folder stays
    // writable and shows the same files, so the checks below look there.
    if (!bind.isMounted() || QProcess::execute("mount", {"-o", "remount,bind,ro", folder}) != 0)
        QSKIP("a read-only bind mount can't be made here (it needs the superuser, outside a "
              "sandbox)");
    frmNotePad *document = loaded(folder + "/old.txt");
    QVERIFY(document);
    document->Text1->setText("new");

    // Both rows start from old.txt; the second saves it under a name that doesn't exist yet, so
    // making a new file must give the same reason as writing over one.
    QCOMPARE(save(document, folder + '/' + name), systemError(EROFS));
    QCOMPARE(readFile(source + "/old.txt"), QByteArray("old\n"));
    QCOMPARE(filesIn(source), QStringList {"old.txt"});
}

void tst_Saving::specialFilesAreNotReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("a FIFO") << "fifo" << false;
    QTest::newRow("a link to a FIFO") << "fifo" << true;
    QTest::newRow("a device node") << "device" << false;
    QTest::newRow("a link to a device node") << "device" << true;
}

void tst_Saving::specialFilesAreNotReplaced()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughLink);
    const QString node = temp("node");
    if (kind == "fifo") {
        QVERIFY(::mkfifo(qPrintable(node), 0666) == 0);
    } else if (::mknod(qPrintable(node), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        // The same device as /dev/null, which a failing test must not replace.
        QSKIP("making a device node needs the superuser, outside a sandbox");
    }
    const QString path = throughLink ? temp("link") : node;
    if (throughLink)
        QVERIFY(QFile::link(node, path));
    const QString old = temp("old.txt");
    writeFile(old, "old\n");
    frmNotePad *document = loaded(old);
    QVERIFY(document);

    // The reason, then the path, once.
    QCOMPARE(save(document, path), QStringLiteral("It is a device or a pipe, not a file."));
    QCOMPARE(program.messages.constFirst().prompt.count(path), 1);
    const struct stat after = statOf(node);
    QVERIFY(kind == "fifo" ? S_ISFIFO(after.st_mode) : S_ISCHR(after.st_mode));
    if (throughLink)
        QVERIFY(QFileInfo(path).isSymLink());
    QVERIFY(DocStates[document->slot()].Modified == false);
    QCOMPARE(document->document().path(), old);
}

void tst_Saving::fileChangedBeforeTheSave_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("deleted") << "delete" << QString();
    QTest::newRow("replaced by a folder") << "folder" << systemError(EISDIR);
    QTest::newRow("reached through a link") << "link" << QString();
}

void tst_Saving::fileChangedBeforeTheSave()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    const QString target = temp("target.txt");
    const QString path = change == "link" ? temp("link.txt") : target;
    writeFile(target, "old\n");
    if (change == "link")
        QVERIFY(QFile::link(target, path));
    frmNotePad *document = loaded(path);
    QVERIFY(document);
    document->Text1->setText("new");
    // The change comes after loading, so the save meets a disk that differs from what the document
    // was read from. In the link row the target is written again below, and the link leads to a
    // new file.
    QVERIFY(QFile::remove(target));
    if (change == "folder")
        QVERIFY(QDir().mkdir(target));
    if (change == "link")
        writeFile(target, "old\n");

    QCOMPARE(save(document, path), message);
    if (message.isEmpty())
        QCOMPARE(readFile(target), QByteArray("new\n"));
    if (change == "link")
        QVERIFY(QFileInfo(path).isSymLink());
    // filesIn() leaves folders out, so the folder standing in the file's place gives an empty
    // list; a temporary file of the failed save would show.
    const QStringList expected = change == "link" ? QStringList {"link.txt", "target.txt"}
        : change == "folder"                      ? QStringList()
                                                  : QStringList {"target.txt"};
    QCOMPARE(filesIn(files->path()), expected);
}

void tst_Saving::readingIsBounded_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    const QString tooBig = "\nThe file is larger than 1 GiB, the most a document can hold.";
    // Reports a size of 0 and goes on for hundreds of gigabytes.
    QTest::newRow("a file that never ends") << "/proc/self/pagemap" << tooBig;
    QTest::newRow("a sparse file too big to hold") << "sparse.txt" << tooBig;
    // Neither is opened at all, so nothing waits for a writer or reads forever; each says what it
    // is.
    QTest::newRow("a FIFO") << "fifo"
                            << "\nIt is a pipe (FIFO), not a file.";
    QTest::newRow("a device that never ends") << "/dev/zero"
                                              << "\nIt is a device, not a file.";
}

void tst_Saving::readingIsBounded()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    if (path == "sparse.txt") {
        path = temp(path);
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(FileReading::Limit + 1));
    } else if (path == "fifo") {
        path = temp(path);
        QVERIFY(::mkfifo(qPrintable(path), 0666) == 0);
    }
    if (!QFileInfo(path).isReadable())
        QSKIP("this system has no such file to read");

    const qsizetype documents = OpenDocuments().size();
    program.messageAnswers << MessageBoxes::Ok;
    LoadDocument(path);
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt, "Can't open file: " + path + reason);
    QCOMPARE(OpenDocuments().size(), documents);
}

// A file of a little over 256 MiB, over the bound the program once had and four times under the
// one it has: it opens, comes in in steps, and a save writes it back byte for byte. The same
// path as 1 GiB takes (read in parts, a big ASCII file decoded a run of lines at a time), at a
// size CI holds; PELWICK_BIG_FILE_MIB=1000 takes it to 1 GB and more (13 s, 2.3 GiB of memory).
void tst_Saving::fileOverTheFormerBoundComesBack()
{
    const qint64 mebibytes = qEnvironmentVariableIntValue("PELWICK_BIG_FILE_MIB") > 0
        ? qEnvironmentVariableIntValue("PELWICK_BIG_FILE_MIB")
        : 256;
    // Whole lines up to the first past this size, as a save ends the last one with a break.
    const qint64 past = std::min(mebibytes << 20, FileReading::Limit - 4096);
    const QString path = temp("big.txt");
    QCryptographicHash written(QCryptographicHash::Sha1);
    qint64 size = 0;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Numbered lines, so that a line lost, doubled or moved shows in the digest.
        QByteArray chunk;
        for (qint64 line = 0; size <= past; ++line) {
            chunk += QByteArray::number(line).rightJustified(10, '0');
            chunk += " the quick brown fox jumps over the lazy dog\n";
            if (chunk.size() >= (1 << 20) || size + chunk.size() > past) {
                QCOMPARE(file.write(chunk), chunk.size());
                written.addData(chunk);
                size += chunk.size();
                chunk.clear();
            }
        }
    }
    QCOMPARE(QFileInfo(path).size(), size);
    program.messages.clear();
    frmNotePad *document = loaded(path);
    QVERIFY(document);
    QCOMPARE(program.messages.size(), 0);
    const QString copy = temp("copy.txt");
    QCOMPARE(save(document, copy), QString());
    QFile saved(copy);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.size(), size);
    QCryptographicHash read(QCryptographicHash::Sha1);
    QVERIFY(read.addData(&saved));
    QCOMPARE(read.result().toHex(), written.result().toHex());
}

// Reading takes a file of exactly its bound and refuses one byte more, whatever size the file
// says it has, and names the bound exactly.
void tst_Saving::readingStopsAtItsBound_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason");
    const qint64 mebi = qint64(1) << 20;
    QTest::newRow("at a bound of 1 MiB") << mebi << mebi << QString();
    QTest::newRow("a byte over 1 MiB")
        << mebi << mebi + 1 << "The file is larger than 1 MiB, the most a document can hold.";
    QTest::newRow("at a bound of bytes") << mebi + 3 << mebi + 3 << QString();
    QTest::newRow("a byte over a bound of bytes")
        << mebi + 3 << mebi + 4
        << "The file is larger than 1048579 bytes, the most a document can hold.";
    QTest::newRow("the document's bound")
        << FileReading::Limit << FileReading::Limit + 1
        << "The file is larger than 1 GiB, the most a document can hold.";
}

void tst_Saving::readingStopsAtItsBound()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    const QString path = temp("sized.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
    file.close();
    const FileReading::Content content = FileReading::readAll(path, limit);
    QCOMPARE(content.reason, reason);
    QCOMPARE(content.bytes.has_value(), reason.isEmpty());
    if (content.bytes)
        QCOMPARE(content.bytes->size(), size);
}

// A path that is a FIFO when the reading opens it, as one swapped in after the check for a file
// would be, is refused at once: the open does not wait for a writer.
void tst_Saving::aFifoWhenOpenedIsRefusedAtOnce()
{
    const QString path = temp("pipe");
    QVERIFY(::mkfifo(qPrintable(path), 0600) == 0);
    auto reading = std::async(std::launch::async, [path] { return FileReading::readAll(path); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // A writer ends the waiting open, so that the test fails instead of hanging.
        QFile writer(path);
        QVERIFY(writer.open(QIODevice::WriteOnly));
        writer.close();
        reading.wait();
        QFAIL("reading the FIFO waited for a writer");
    }
    const FileReading::Content content = reading.get();
    QVERIFY(!content.bytes);
    QCOMPARE(content.reason, QStringLiteral("It is a pipe (FIFO), not a file."));
}

void tst_Saving::fileSwappedForALinkAsksFirst_data()
{
    QTest::addColumn<QString>("swap");
    QTest::addColumn<int>("answer");
    QTest::newRow("a link to a missing file, kept") << "missing" << int(MessageBoxes::No);
    QTest::newRow("a link to a missing file, overwritten") << "missing" << int(MessageBoxes::Yes);
    QTest::newRow("a link to another file, kept") << "existing" << int(MessageBoxes::No);
    QTest::newRow("a link to another file, overwritten") << "existing" << int(MessageBoxes::Yes);
    // A FIFO is tried with No alone; the links are tried with both answers.
    QTest::newRow("a FIFO, kept") << "fifo" << int(MessageBoxes::No);
}

// In a sticky folder open to all, the superuser edits another user's file, which that user then
// replaces by a link into a folder of the superuser's (or by a FIFO). The save asks first, and
// whatever the answer, writes nothing through the link.
void tst_Saving::fileSwappedForALinkAsksFirst()
{
    QFETCH(QString, swap);
    QFETCH(int, answer);
    const QStringList runAs = asNobody();
    if (!isSuperuser() || runAs.isEmpty())
        QSKIP("a second user's swap needs the superuser and setpriv or runuser");
    QTemporaryDir top;
    QVERIFY(::chmod(qPrintable(top.path()), 0755) == 0);
    const QString shared = top.filePath("shared");
    const QString protectedFolder = top.filePath("protected");
    QVERIFY(QDir().mkpath(shared) && QDir().mkpath(protectedFolder));
    QVERIFY(::chmod(qPrintable(shared), 01777) == 0);
    const QString path = shared + "/v4.txt";
    writeFile(path, "theirs\n");
    // In a sticky folder a user may remove their own files but not those of others, so the file
    // must belong to nobody for the swap below to work.
    QVERIFY(::chown(qPrintable(path), nobody, nogroup) == 0);
    const QString existing = protectedFolder + "/existing";
    writeFile(existing, "the superuser's own\n");
    const QString missing = protectedFolder + "/x";
    // Loaded before the swap, so that the program has the original file to compare with when it
    // saves.
    frmNotePad *document = loaded(path);
    QVERIFY(document);
    QVERIFY(focusText(document));
    QTest::keyClicks(document->Text1, "typed ");

    // The names are relative to the shared folder, which is the swapper's working directory.
    const QString replacement = swap == "fifo"
        ? QStringLiteral("mkfifo v4.txt")
        : "ln -s " + (swap == "missing" ? missing : existing) + " v4.txt";
    QProcess swapper;
    swapper.setWorkingDirectory(shared);
    swapper.start(runAs.constFirst(),
        runAs.mid(1) << "sh"
                     << "-c"
                     << "rm v4.txt && " + replacement);
    // The && makes the exit code cover both commands, so a swap that failed halfway stops the test
    // here.
    QVERIFY(swapper.waitForFinished(20000));
    QCOMPARE(swapper.exitCode(), 0);

    program.messages.clear();
    program.messageAnswers << answer;
    // The menu's save is used and not save(), which queues Ok as the answer; here the row's answer
    // has to meet the question.
    document->mnuFSave->trigger();
    QCOMPARE(program.messages.size(), 1);
    QVERIFY2(program.messages[0].prompt.contains("has been changed by another program"),
        qPrintable(program.messages[0].prompt));
    // Neither file behind the links may be touched: the missing one must not appear, and the
    // existing one must keep its bytes.
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(readFile(existing), QByteArray("the superuser's own\n"));
    const struct stat after = [&] {
        struct stat status
        { };
        ::lstat(qPrintable(path), &status);
        return status;
    }();
    if (answer == MessageBoxes::No) {
        QVERIFY(swap == "fifo" ? S_ISFIFO(after.st_mode) : S_ISLNK(after.st_mode));
        QVERIFY(DocStates[document->slot()].Modified);
    } else {
        // The link itself gave way to the document's file.
        QVERIFY(S_ISREG(after.st_mode));
        // The typed words went in at the start of the text, before "theirs".
        QCOMPARE(readFile(path), QByteArray("typed theirs\n"));
        QVERIFY(!DocStates[document->slot()].Modified);
    }
}

void tst_Saving::longNamesSave_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("linked");
    for (const bool linked : {false, true}) {
        // Where names may have 255 bytes, 241 is the first length that can't take the 15 bytes of
        // ".pelwick-backup" as well: together they make 256. 255 is the limit itself.
        for (const int length : {241, 242, 250, 255})
            QTest::addRow("%d bytes%s", length, linked ? ", in place" : "") << length << linked;
    }
}

// Names up to the file system's limit save, replaced or written in place after a backup.
void tst_Saving::longNamesSave()
{
    QFETCH(int, length);
    QFETCH(bool, linked);
    // The ending takes 4 of the bytes. The name is plain ASCII, so characters and bytes are the
    // same number.
    const QString name = QString(length - 4, QLatin1Char('n')) + ".txt";
    const QString path = temp(name);
    writeFile(path, "old\n");
    if (linked)
        QVERIFY(::link(qPrintable(path), qPrintable(temp("link.txt"))) == 0);
    frmNotePad *document = loaded(path);
    QVERIFY(document);
    document->Text1->setText("new");

    QCOMPARE(save(document, path), QString());
    QCOMPARE(readFile(path), QByteArray("new\n"));
    QStringList expected {name};
    if (linked)
        expected << "link.txt";
    // "link.txt" was appended last but sorts before the n's.
    expected.sort();
    QCOMPARE(filesIn(files->path()), expected);
}

// A backup left by a save that could not finish is the file owner's, with the file's group and
// mode: the owner can read it and remove it. The save is made to fail by strace, which fails
// every truncation, so that neither the new content nor the old could be written back.
void tst_Saving::backupHasTheFilesOwnerAndMode()
{
    if (!isSuperuser() || QStandardPaths::findExecutable("strace").isEmpty())
        QSKIP("a backup of another user's file, made to stay, needs the superuser and strace");
    const QString path = temp("theirs.txt");
    writeFile(path, "old\n");
    QVERIFY(::chown(qPrintable(path), nobody, nogroup) == 0);
    QVERIFY(::chmod(qPrintable(path), 0640) == 0);
    // A second link, so that the file is written in place.
    QVERIFY(::link(qPrintable(path), qPrintable(temp("link.txt"))) == 0);

    QProcess saver;
    // -f covers child processes too, and strace's own log goes to /dev/null. The injected EIO
    // takes the place of the call, so the file is not truncated at all.
    saver.start("strace",
        {"-f", "-o", "/dev/null", "-e", "trace=ftruncate", "-e", "inject=ftruncate:error=EIO",
            PELWICK_SAVEONCE, path, "new text"});
    QVERIFY(saver.waitForFinished(60000));
    const QByteArray shown = saver.readAllStandardOutput();
    // A save that fails exits with 1 and prints its message. Another exit code with nothing
    // printed is taken to mean that strace could not run the program.
    if (saver.exitCode() != 1 && shown.isEmpty())
        QSKIP("strace can't trace here");
    QVERIFY2(shown.contains("kept in"), shown.constData());
    const QString backup = path + ".pelwick-backup";
    QCOMPARE(readFile(backup), QByteArray("old\n"));
    const struct stat kept = statOf(backup);
    QCOMPARE(kept.st_uid, nobody);
    QCOMPARE(kept.st_gid, nogroup);
    // The mask drops the file type from st_mode and keeps the permission, set-ID and sticky bits.
    QCOMPARE(kept.st_mode & 07777, mode_t(0640));
    QVERIFY(QFile::remove(backup));
}

void tst_Saving::saveNeverCreatesAFileThroughALink_data()
{
    QTest::addColumn<bool>("ownLink");
    QTest::newRow("saved as a link that leads nowhere") << false;
    QTest::newRow("the document's link, its file gone") << true;
}

void tst_Saving::saveNeverCreatesAFileThroughALink()
{
    QFETCH(bool, ownLink);
    const QString target = temp("target.txt");
    const QString link = temp("link.txt");
    writeFile(target, "old\n");
    QVERIFY(QFile::link(target, link));
    const QString old = temp("old.txt");
    writeFile(old, "old\n");
    frmNotePad *document = loaded(ownLink ? link : old);
    QVERIFY(document);
    document->Text1->setText("new");
    QVERIFY(QFile::remove(target));

    QCOMPARE(save(document, link),
        QStringLiteral("It is a symbolic link to %1, which does not exist, and a save does not "
                       "create a file through a link.")
            .arg(target));
    QCOMPARE(program.messages.constFirst().prompt.count(link), 1);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(DocStates[document->slot()].Modified);
}

// A file written in place on a full disk whose backup could go neither beside it nor into the
// cache (a file stands where the cache folder should be): the message names the full disk,
// not the cache's "Not a directory".
void tst_Saving::fullDiskIsNamedAsTheReason()
{
    const QString folder = temp("disk");
    const Mount disk(folder, {"-t", "tmpfs", "-o", "size=512k", "tmpfs"});
    if (!disk.isMounted())
        QSKIP("a small tmpfs can't be mounted here (it needs the superuser, outside a sandbox)");
    const QString path = folder + "/old.txt";
    writeFile(path, letters('o', 8000));
    QVERIFY(::link(qPrintable(path), qPrintable(folder + "/link.txt")) == 0);
    frmNotePad *document = loaded(path);
    QVERIFY(document);
    document->Text1->setText("new");
    // The old file, its link and the document are in place by now; from here on the disk has no
    // page left for a backup.
    leaveFree(folder, 0);
    const QString blocked = temp("not-a-folder");
    // This lies outside the small disk, so it can still be written. No folder can be made below a
    // plain file, which closes the second place for a backup.
    writeFile(blocked, "");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocked));
    const QString message = save(document, path);
    // Put back before the comparisons, because a failing one leaves the test at once, and
    // cleanup() then looks in the backup folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));

    QCOMPARE(message, systemError(ENOSPC));
    QCOMPARE(readFile(path), letters('o', 8000));
}

void tst_Saving::leftoversOfKilledSavesGo_data()
{
    QTest::addColumn<bool>("bySave");
    QTest::newRow("by the next open") << false;
    QTest::newRow("by the next save") << true;
}

// Where a save can't write an unnamed file (no /proc/self/fd to name it through, as on some
// FUSE file systems), a save killed midway leaves its file under a temporary name: the next open
// or save of that file removes it, and nothing that is not such a leftover.
void tst_Saving::leftoversOfKilledSavesGo()
{
    QFETCH(bool, bySave);
    const QString path = temp("doc.txt");
    writeFile(path, "old\n");
    frmNotePad *document = bySave ? loaded(path) : nullptr;

    QProcess saver;
    saver.start("unshare",
        {"--map-root-user", "--mount", "sh", "-c",
            R"(mount -t tmpfs none /proc 2>/dev/null || exit 3; exec "$0" "$@")", PELWICK_TORNSAVE,
            path, "the new text"});
    QVERIFY(saver.waitForFinished(60000));
    if (saver.exitStatus() == QProcess::NormalExit && saver.exitCode() == 3)
        QSKIP("a mount namespace without /proc can't be made here");
    QCOMPARE(saver.exitStatus(), QProcess::CrashExit);
    QCOMPARE(readFile(path), QByteArray("old\n"));
    QStringList left = filesIn(files->path());
    left.removeOne("doc.txt");
    QCOMPARE(left.size(), 1);
    const QString leftover = left.first();
    // The name keeps the whole file name.
    QVERIFY2(leftover.startsWith(".doc.txt.pelwick-"), qPrintable(leftover));
    QCOMPARE(readFile(temp(leftover)), QByteArray("the ne"));

    // What is not a killed save's own stays: another user's, one a live save holds, one of
    // another file, another program's, a link.
    QStringList others {
        ".doc.txt.pelwick-held", ".dog.txt.pelwick-abc", ".doc.txt.swp", "doc.txt.pelwick-abc"};
    for (const QString &name : std::as_const(others))
        writeFile(temp(name), "someone's\n");
    QFile held(temp(".doc.txt.pelwick-held"));
    QVERIFY(held.open(QIODevice::ReadOnly));
    QVERIFY(::flock(held.handle(), LOCK_EX) == 0);
    QVERIFY(QFile::link(path, temp(".doc.txt.pelwick-link")));
    others << ".doc.txt.pelwick-link";
    if (isSuperuser()) {
        writeFile(temp(".doc.txt.pelwick-theirs"), "someone's\n");
        QVERIFY(::chown(qPrintable(temp(".doc.txt.pelwick-theirs")), nobody, nogroup) == 0);
        others << ".doc.txt.pelwick-theirs";
    }

    if (bySave) {
        QVERIFY(document);
        document->Text1->setText("new");
        QCOMPARE(save(document, path), QString());
        QCOMPARE(readFile(path), QByteArray("new\n"));
    } else {
        QVERIFY(loaded(path));
    }
    QStringList expected = others << "doc.txt";
    expected.sort();
    QCOMPARE(filesIn(files->path()), expected);
}

void tst_Saving::nameTheSystemCantTakeIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // in the message, after the folder
    // Cut at the NUL, the name is "ab", another file, which a rename would put the text over.
    QTest::newRow("NUL after two letters")
        << QStringLiteral("ab") + QChar(0) + QStringLiteral("c.txt") << "/ab\\0c.txt";
    // Cut at the NUL, a temporary name beside it would be "folder/.", which always exists.
    QTest::newRow("NUL after one letter")
        << QStringLiteral("a") + QChar(0) + QStringLiteral("bc.txt") << "/a\\0bc.txt";
    QTest::newRow("NUL first") << QChar(0) + QStringLiteral("abc.txt") << "/\\0abc.txt";
    // Neither reaches the system as the bytes of the name.
    QTest::newRow("half pair") << QStringLiteral("caf") + QChar(0xd800) + QStringLiteral(".txt")
                               << "/caf" + QString(QChar(0xd800)) + ".txt";
    QTest::newRow("stray byte") << QStringLiteral("caf") + QChar(0xdce9) + QStringLiteral(".txt")
                                << "/caf" + QString(QChar(0xdce9)) + ".txt";
}

// The save itself refuses a name the system would take for another, whoever calls it: it says
// so, ends, and writes nothing anywhere.
void tst_Saving::nameTheSystemCantTakeIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    writeFile(temp("ab"), "another file\n");
    const std::optional<QString> error = writeWithin(temp(name), "new\n", 10000);
    QVERIFY2(error, "the save did not end");
    QCOMPARE(*error,
        "Can't save to " + files->path() + shown
            + ": the system can't be given this name as it is.");
    QCOMPARE(filesIn(files->path()), QStringList {"ab"});
    QCOMPARE(readFile(temp("ab")), QByteArray("another file\n"));
}

void tst_Saving::temporaryNameHoldsTheWholeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow("a file there") << "notes.txt" << true;
    QTest::newRow("a new file") << "notes.txt" << false;
    // The first byte alone is no character.
    QTest::newRow("a name that starts with two bytes") << "été.txt" << true;
    // 250 bytes: with the dot and the suffix the name is cut at its end.
    QTest::newRow("a long name") << QString(123, QChar(0xe9)) + ".txt" << true;
}

// The new content goes in under a hidden name beside the file: a dot, the file's whole name (cut
// at its end only where the folder entry would be too long) and a tagged random suffix.
void tst_Saving::temporaryNameHoldsTheWholeName()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    const QString path = temp(name);
    if (existing)
        writeFile(path, "old\n");
    QString error;
    const QList<QByteArray> made = namesMadeWhile(
        files->path(), [&] { error = FileReplacement::write(path, QByteArray("new\n")); });
    QCOMPARE(error, QString());
    QCOMPARE(readFile(path), QByteArray("new\n"));
    QCOMPARE(filesIn(files->path()), QStringList {name});
    const QByteArray bytes = name.toUtf8();
    QList<QByteArray> temporary = made;
    temporary.removeAll(bytes);
    QCOMPARE(temporary.size(), 1);
    const QByteArray hidden = temporary.first();
    QVERIFY2(hidden.size() <= 255, hidden.constData());
    const qsizetype tag = hidden.lastIndexOf(".pelwick-");
    QVERIFY2(hidden.startsWith('.') && tag > 0, hidden.constData());
    const QByteArray random = hidden.sliced(tag + 9);
    QVERIFY2(!random.isEmpty()
            && std::all_of(random.begin(), random.end(),
                [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }),
        hidden.constData());
    const QByteArray kept = hidden.sliced(1, tag - 1);
    if (bytes.size() < 200)
        QCOMPARE(kept, bytes);
    else
        QVERIFY2(bytes.startsWith(kept) && kept.size() > 200, hidden.constData());
}

QTEST_MAIN(tst_Saving)
#include "tst_saving.moc"
