/*
 * Gives each running frame a private, locked folder for its journals, and finds the folders of
 * frames that are gone. The lock is what tells the two apart: Own holds its lock while it lives,
 * and findLeftBehind takes over only folders whose lock it can get. Own registers itself in
 * runningFolder, through which other code reaches it. setAside moves a journal to a folder that
 * the search passes over.
 */
#include "documents/recovery/RecoveryFolder.h"

#include "platform/files/CacheFolder.h"
#include "platform/files/DurableFile.h"
#include "platform/widgets/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// Not owned. It is set even when the folder could not be made, so users must also ask isOpen().
RecoveryFolder::Own *runningFolder = nullptr;

const QString JournalPattern = QStringLiteral("*.journal");

const QString SetAsideFolder = QStringLiteral("set aside");

// The lock file lies beside the folder, as "NAME.lock", so deleting the folder leaves it alone.
// Returns nullptr when the lock can't be had.
std::unique_ptr<FileLock> lockOf(const QString &folder)
{
    auto lock = std::make_unique<FileLock>();
    if (!lock->tryLock(folder + QStringLiteral(".lock")))
        return nullptr;
    return lock;
}

void removeFolder(const QString &folder, std::unique_ptr<FileLock> &lock)
{
    // The folder goes while the lock is still held; released earlier, another frame could take the
    // folder half deleted.
    QDir(folder).removeRecursively();
    if (lock)
        lock->removeAndUnlock();
    lock.reset();
}

} // namespace

QString RecoveryFolder::root()
{
    return CacheFolder::path(QStringLiteral("recovery"));
}

RecoveryFolder::Own::Own()
{
    runningFolder = this;
    const QString base = root();
    if (!DurableFile::makePrivateFolder(base))
        return;
    // Process 4711 gets a name like "4711-3f2a9c10"; the random part keeps it apart from a folder
    // left by an earlier process with the same number.
    const QString path = base + QLatin1Char('/')
        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Locked before the folder exists, so no other frame's search can see it unlocked and take it
    // for one left behind.
    m_lock = lockOf(path);
    if (!m_lock || !DurableFile::makePrivateFolder(path)) {
        m_lock.reset();
        return;
    }
    // Set last: a path that is not empty means that both the folder and its lock are there.
    m_path = path;
}

RecoveryFolder::Own::~Own()
{
    // Only its own registration is cleared, not that of an Own made later.
    if (runningFolder == this)
        runningFolder = nullptr;
}

void RecoveryFolder::Own::remove()
{
    if (m_path.isEmpty())
        return;
    removeFolder(m_path, m_lock);
    m_path.clear();
    if (runningFolder == this)
        runningFolder = nullptr;
}

void RecoveryFolder::Own::tellCantWrite(const QString &caption, const QString &reason)
{
    if (m_toldCantWrite)
        return;
    // Set before the box opens, so a failure reported while it is up does not open another.
    m_toldCantWrite = true;
    MessageBox(
        QCoreApplication::translate("RecoveryFolder",
            "Unsaved changes of %1 can't be kept for recovery after a crash: %2 can't be "
            "written (%3). Save your documents to keep your work.")
            .arg(caption, QDir::toNativeSeparators(m_path.isEmpty() ? root() : m_path), reason),
        MessageBoxes::OkExclamation);
}

RecoveryFolder::Own *RecoveryFolder::Own::running()
{
    return runningFolder;
}

void RecoveryFolder::LeftBehind::remove()
{
    removeFolder(folder, lock);
    journals.clear();
}

std::vector<RecoveryFolder::LeftBehind> RecoveryFolder::findLeftBehind()
{
    std::vector<LeftBehind> found;
    const QDir base(root());
    const QStringList folders = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : folders) {
        const QString folder = base.filePath(name);
        if (name == SetAsideFolder)
            continue;
        // Compared as strings: the constructor's root, slash and name must stay the same form that
        // filePath gives here.
        if (Own::running() && Own::running()->isOpen() && Own::running()->path() == folder)
            continue;
        std::unique_ptr<FileLock> lock = lockOf(folder);
        if (!lock)
            continue;
        QStringList journals;
        const QDir dir(folder);
        for (const QString &file : dir.entryList({JournalPattern}, QDir::Files, QDir::Name))
            journals << dir.filePath(file);
        // The lock moves into the result and is held as long as the entry lives. A folder without
        // journals is returned too, so the caller can remove it.
        found.push_back({folder, journals, std::move(lock)});
    }
    return found;
}

QString RecoveryFolder::setAside(const QString &journal)
{
    const QString folder = root() + QLatin1Char('/') + SetAsideFolder;
    if (!DurableFile::makePrivateFolder(folder))
        return {};
    const QFileInfo from(journal);
    // The frame's folder in the name keeps journals of two frames apart.
    const QString name = from.dir().dirName() + QLatin1Char('-') + from.fileName();
    QString to = folder + QLatin1Char('/') + name;
    // "4711-3f2a9c10-1.journal", when taken, becomes "2-4711-3f2a9c10-1.journal": the number goes
    // in front and the extension stays at the end.
    for (int i = 2; QFileInfo::exists(to); ++i)
        to = folder + QLatin1Char('/') + QStringLiteral("%1-%2").arg(i).arg(name);
    return QFile::rename(journal, to) ? to : QString();
}
