/*
 * Looks for backups that a cut-short save left of a file and asks the user, one message box per
 * backup, what to do with it. Offer drives it: leftovers are cleared, find gathers the backups
 * that pass its checks, and offerOne turns each answer into a restore, a removal or nothing. No
 * state is held between calls; the paths and the files on disk carry it all. A helper that fails
 * tells the user itself, so its caller only has to stop.
 */
#include "documents/recovery/LeftBackups.h"

#include "platform/files/DurableFile.h"
#include "platform/files/FileReading.h"
#include "platform/files/FileReplacement.h"
#include "platform/widgets/MessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

const QString BackupSuffix = QStringLiteral(".pelwick-backup");
const QString TornSuffix = QStringLiteral(".pelwick-torn");
// The numbers an in-place save gives its backups.
constexpr int LastNumber = 99;

// For "a.txt" this gives "a.txt.pelwick-backup", then "a.txt.pelwick-backup-2" up to "-99"; there
// is no "-1".
QStringList backupNames(const QString &fileName)
{
    QStringList names {fileName + BackupSuffix};
    for (int number = 2; number <= LastNumber; ++number)
        names << fileName + BackupSuffix + QLatin1Char('-') + QString::number(number);
    return names;
}

// A name beside `path` that no file has yet: NAME.pelwick-torn, or -2, -3, ...
QString freeTornName(const QString &path)
{
    QString name = path + TornSuffix;
    // exists() follows links and is false for one whose target is gone, so the link test is what
    // keeps such a name from counting as free.
    for (int number = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++number)
        name = path + TornSuffix + QLatin1Char('-') + QString::number(number);
    return name;
}

QString describe(const QFileInfo &file)
{
    return QStringLiteral("%1 bytes, %2")
        .arg(QLocale().toString(file.size()),
            QLocale().toString(file.lastModified(), QLocale::ShortFormat));
}

// Returns nullopt only after the box was shown, so callers add no message of their own.
std::optional<QByteArray> contentOf(const QString &path)
{
    FileReading::Content read = FileReading::readAll(path);
    if (!read.bytes) {
        MessageBox(QStringLiteral("Can't open file: ") + QDir::toNativeSeparators(path)
                + (read.reason.isEmpty() ? QString() : QLatin1Char('\n') + read.reason),
            MessageBoxes::OkExclamation);
        return std::nullopt;
    }
    return read.bytes;
}

// An empty error string from the write means success.
bool writeOrTell(const QString &path, const QByteArray &bytes)
{
    const QString error = FileReplacement::write(path, bytes);
    if (error.isEmpty())
        return true;
    MessageBox(
        error + QLatin1Char('\n') + QDir::toNativeSeparators(path), MessageBoxes::OkExclamation);
    return false;
}

void removeOrTell(const QString &backup)
{
    if (!QFile::remove(backup))
        MessageBox(QStringLiteral("The backup %1 could not be removed.")
                       .arg(QDir::toNativeSeparators(backup)),
            MessageBoxes::OkExclamation);
}

// A copy of the file's present content, on disk, readable by no one the file itself is not.
bool keepCopy(const QString &path, const QByteArray &bytes)
{
    const QString copy = freeTornName(path);
    const QString error = DurableFile::replace(copy, bytes);
    if (!error.isEmpty()) {
        MessageBox(error, MessageBoxes::OkExclamation);
        return false;
    }
    // Its owner can read it also when the superuser restored someone else's file.
    FileReplacement::giveOwnerAndMode(copy, path);
    return true;
}

// The file's current content goes to a copy beside it first, so nothing is lost either way.
void restore(const QString &path, const QString &backup)
{
    const std::optional<QByteArray> current = contentOf(path);
    // The backup is read only when the file itself could be, so a failure shows one box, and a
    // value in `old` guarantees one in `current`.
    const std::optional<QByteArray> old = current ? contentOf(backup) : std::nullopt;
    // The order matters: the copy must be on disk before the file is overwritten. The first step
    // that fails ends the chain, and the backup is then still in place.
    if (!old || !keepCopy(path, *current) || !writeOrTell(path, *old))
        return;
    // Reached only once the backup's content has been written to the file, as until then the
    // backup may be the only whole copy of it.
    removeOrTell(backup);
}

void offerOne(const QString &path, const QString &backup)
{
    // All five strings go into one arg call, which fills the places in a single pass: a path that
    // itself contains "%2" is not filled in again.
    const QString prompt
        = QStringLiteral("A save of %1 was cut short. The file's content from before that save "
                         "is kept in\n%2 (%3);\nthe file now holds %4.\n\n"
                         "Restore the backup? Yes restores it, keeping the file's present "
                         "content as %5 first; No keeps the file as it is and removes the "
                         "backup; Cancel leaves both.")
              .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backup),
                  describe(QFileInfo(backup)), describe(QFileInfo(path)),
                  QFileInfo(freeTornName(path)).fileName());
    switch (MessageBox(prompt, MessageBoxes::YesNoCancelExclamation)) {
    case MessageBoxes::Yes:
        restore(path, backup);
        break;
    case MessageBoxes::No:
        removeOrTell(backup);
        break;
    // Cancel, like anything but Yes or No, touches neither file, so a later Offer can find the
    // backup again.
    default:
        break;
    }
}

} // namespace

QStringList LeftBackups::find(const QString &path)
{
    const QFileInfo file(path);
    // A path that is missing or names a folder has no backups.
    if (!file.isFile())
        return {};
    const QDateTime written = file.lastModified();
    QList<QFileInfo> found;
    for (const QString &folder : {file.absolutePath(), FileReplacement::backupFolder()}) {
        for (const QString &name : backupNames(file.fileName())) {
            const QFileInfo backup(QDir(folder).filePath(name));
            // A backup is made before the file is written in place, so it can't be the newer one:
            // with the file written at 10:05, a backup of 10:04 or 10:05 passes and one of 10:06
            // is dropped.
            if (backup.isFile() && !backup.isSymLink() && backup.lastModified() <= written
                && FileReplacement::isLeftBackupOf(backup.absoluteFilePath(), path))
                found << backup;
        }
    }
    std::sort(found.begin(), found.end(),
        [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
    QStringList paths;
    for (const QFileInfo &backup : std::as_const(found))
        paths << backup.absoluteFilePath();
    // A file that lies in the backup folder itself makes both passes look in the same place and
    // find each backup twice.
    paths.removeDuplicates();
    return paths;
}

void LeftBackups::Offer(const QString &path)
{
    FileReplacement::clearLeftovers(path);
    // The list is taken once, before the first question. After a Yes the older backups are still
    // offered, and a second Yes keeps the content just restored as a further torn copy.
    const QStringList backups = find(path);
    for (const QString &backup : backups)
        offerOne(path, backup);
}
