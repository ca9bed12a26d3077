/*
 * Replaces whole files so that a crash leaves either the old or the new content, and appends to a
 * log from a background thread. DurableWriter queues replace, append and remove jobs for one
 * worker thread, which runs them in the order given, while a second thread puts the log on disk so
 * that appends need not wait for it. Both threads start on first use and share one mutex and one
 * condition variable. A replace job has to succeed before appends can, since it is what opens the
 * log.
 */
#include "platform/files/DurableFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Puts what was written to `file` on disk.
bool flushToDisk(QFile &file)
{
    // Flushing only moves Qt's buffer to the system; the call after it makes the system write to
    // the disk.
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fdatasync(file.handle()) == 0;
#endif
}

#ifndef Q_OS_WIN
// A rename is on disk once the folder that holds the name is.
bool flushFolder(const QString &folder)
{
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}
#endif

// Writes all of `bytes`: a write cut short (a disk that fills up) is tried again for the rest,
// so the one that fails says why.
bool writeAll(QFile &file, const QByteArray &bytes)
{
    qint64 done = 0;
    // If 100 bytes are offered and 60 are taken, the next round offers the 40 from offset 60.
    // Empty input succeeds without a write.
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // Write-through: the move is on disk when it returns.
    return ::MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
               reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
        && flushFolder(QFileInfo(to).absolutePath());
#endif
}

} // namespace

bool DurableFile::makePrivateFolder(const QString &path)
{
    // An existing folder passes too and gets the same permissions. Parent folders made on the way
    // keep the default ones.
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Returns an empty string on success, else the reason. The content goes to a neighbour first
// ("log" is written as "log.new") and must be on disk before the rename, or a crash could leave
// the name pointing at incomplete data.
QString DurableFile::replace(const QString &path, const QByteArray &bytes)
{
    const QString newName = path + QStringLiteral(".new");
    // NewOnly refuses an existing file, so one left by an interrupted run has to go first.
    QFile::remove(newName);
    QFile file(newName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
        return file.errorString();
    if (!writeAll(file, bytes) || !flushToDisk(file)) {
        const QString error = file.errorString();
        file.close();
        QFile::remove(newName);
        return error.isEmpty() ? QStringLiteral("The file could not be written.") : error;
    }
    file.close();
    if (!renameOver(newName, path)) {
        QFile::remove(newName);
        return QStringLiteral("The file could not be renamed.");
    }
    return {};
}

bool AppendFile::open(const QString &path)
{
    m_file.close();
    m_file.setFileName(path);
    // ExistingOnly makes a missing file an error instead of creating an empty one.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly);
}

QString AppendFile::append(const QByteArray &bytes)
{
    // Straight to the system, not into a buffer of the process.
    if (!writeAll(m_file, bytes) || !m_file.flush()) {
        const QString error = m_file.errorString();
        return error.isEmpty() ? QStringLiteral("The file could not be written.") : error;
    }
    return {};
}

int AppendFile::handle() const
{
    return m_file.isOpen() ? m_file.handle() : -1;
}

DurableWriter::~DurableWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex so that a thread about to wait can't miss it. Jobs already queued
        // still run, because run() ends only once the queue is empty.
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_syncThread.joinable())
        m_syncThread.join();
}

void DurableWriter::replace(const QString &path, Bytes bytes)
{
    // The worker calls `bytes` when the job's turn comes, not the caller, so whatever it captures
    // must still be valid then and usable from that thread.
    submit([this, path, bytes = std::move(bytes)] {
        const QByteArray content = bytes();
        // The log's handle belongs to the file about to be replaced, so it is given up before the
        // rename and taken anew from the new file.
        closeLog();
        const QString error = DurableFile::replace(path, content);
        if (!error.isEmpty())
            return fail(error);
        if (!m_log.open(path))
            return fail(QStringLiteral("The file could not be opened."));
        const std::lock_guard lock(m_mutex);
        m_handle = m_log.handle();
        // Added to the total, not set: replacing with 100 bytes and then appending 20 raises it by
        // 120.
        m_written += content.size();
    });
}

void DurableWriter::append(Bytes bytes)
{
    submit([this, bytes = std::move(bytes)] {
        const QByteArray content = bytes();
        if (!m_log.isOpen())
            return fail(QStringLiteral("The file is not open."));
        const QString error = m_log.append(content);
        if (!error.isEmpty())
            return fail(error);
        m_written += content.size();
    });
}

// Does not queue behind the jobs: it covers what has reached the file when the sync thread acts,
// not appends still waiting.
void DurableWriter::sync()
{
    {
        const std::lock_guard lock(m_mutex);
        m_syncWanted = true;
        if (!m_syncThread.joinable())
            m_syncThread = std::thread([this] { runSyncs(); });
    }
    m_changed.notify_all();
}

void DurableWriter::closeLog()
{
    std::unique_lock lock(m_mutex);
    // A sync under way holds the handle until it is done.
    m_changed.wait(lock, [this] { return !m_syncing; });
    // Withdrawn under the mutex before the file closes, so the sync thread can't pick up a handle
    // that is closed or reused.
    m_handle = -1;
    lock.unlock();
    m_log.close();
}

void DurableWriter::runSyncs()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_syncWanted || m_stopping; });
        if (!m_syncWanted)
            break;
        // Cleared before the sync starts, so several requests merge into one, while a request made
        // during the sync brings another round.
        m_syncWanted = false;
        const int handle = m_handle;
        if (handle < 0) {
            // With no log open there is nothing to sync, but wait() may be waiting for the request
            // to clear.
            m_changed.notify_all();
            continue;
        }
        m_syncing = true;
        // The mutex is free during the slow disk call, so jobs can be queued and appends go on;
        // m_syncing keeps closeLog() from closing the handle meanwhile.
        lock.unlock();
#ifdef Q_OS_WIN
        const bool synced = ::_commit(handle) == 0;
#else
        const bool synced = ::fdatasync(handle) == 0;
#endif
        lock.lock();
        m_syncing = false;
        m_changed.notify_all();
        if (!synced) {
            // Released so that the failure callback doesn't run with the mutex held.
            lock.unlock();
            fail(QString::fromLocal8Bit(std::strerror(errno)));
            lock.lock();
        }
    }
}

// Runs on whichever thread met the failure, worker or sync, so the callback must cope with both.
void DurableWriter::fail(const QString &reason)
{
    m_failed = true;
    if (m_onFailure)
        m_onFailure(reason);
}

void DurableWriter::remove(const QString &path)
{
    submit([this, path] {
        // Closed first: a file still open can't be removed everywhere.
        closeLog();
        QFile::remove(path);
    });
}

void DurableWriter::wait()
{
    // Must not be called from within a job: m_busy stays set until that job returns, so the wait
    // would never end.
    std::unique_lock lock(m_mutex);
    m_changed.wait(
        lock, [this] { return m_jobs.empty() && !m_busy && !m_syncWanted && !m_syncing; });
}

void DurableWriter::submit(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // Checked under the mutex, so two callers at once can't both start a worker.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

void DurableWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
        if (m_jobs.empty())
            break;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set before the mutex is released, so wait() doesn't take the emptied queue for finished
        // work.
        m_busy = true;
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
    lock.unlock();
    closeLog();
}
