#include "documents/recovery/RecoveryFolder.h"

#include "platform/files/CacheFolder.h"
#include "platform/files/DurableFile.h"
#include "platform/widgets/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

namespace {

RecoveryFolder::Own *runningFolder = nullptr;

const QString JournalPattern = QStringLiteral("*.journal");

std::unique_ptr<QLockFile> lockOf(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
    // A lock is stale only when its process is gone, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

void removeFolder(const QString &folder, std::unique_ptr<QLockFile> &lock)
{
    QDir(folder).removeRecursively();
    if (lock)
        lock->unlock();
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
    const QString path = base + QLatin1Char('/')
        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128).left(8);
    m_lock = lockOf(path);
    if (!m_lock || !DurableFile::makePrivateFolder(path)) {
        m_lock.reset();
        return;
    }
    m_path = path;
}

RecoveryFolder::Own::~Own()
{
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

void RecoveryFolder::Own::tellCantWrite()
{
    if (m_toldCantWrite)
        return;
    m_toldCantWrite = true;
    MessageBox(QStringLiteral("Unsaved changes can't be kept for recovery after a crash: %1 can't "
                              "be written. Save your documents to keep your work.")
                   .arg(QDir::toNativeSeparators(m_path.isEmpty() ? root() : m_path)),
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
        if (Own::running() && Own::running()->isOpen() && Own::running()->path() == folder)
            continue;
        std::unique_ptr<QLockFile> lock = lockOf(folder);
        if (!lock)
            continue;
        QStringList journals;
        const QDir dir(folder);
        for (const QString &file : dir.entryList({JournalPattern}, QDir::Files, QDir::Name))
            journals << dir.filePath(file);
        found.push_back({folder, journals, std::move(lock)});
    }
    return found;
}
