#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Files that must survive a kill or a power cut as far as they were written: each call returns
// only once what it wrote is on disk. They are private files of the user's (mode 0600) in
// private folders (0700).
namespace DurableFile {

// Makes `path` and the folders above it as needed; `path` itself is then the owner's alone.
// Returns false when it could not be made.
bool makePrivateFolder(const QString &path);

// Gives `path` the content `bytes`, whole: a new file beside it is written, flushed and renamed
// over it, so a kill at any moment leaves either the old content or the new. Returns "" once on
// disk, else what failed.
QString replace(const QString &path, const QByteArray &bytes);

} // namespace DurableFile

// A file that only grows.
class AppendFile
{
public:
    // Opens the existing file at `path` for appending.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    // Returns "" once `bytes` are with the system (a write, which a killed process does not
    // lose), else what failed.
    QString append(const QByteArray &bytes);
    void close() { m_file.close(); }
    // The system's handle of the file, -1 while it is not open.
    int handle() const;

private:
    QFile m_file;
};

// Writes one file in the background, in the order asked: the program goes on while a big file is
// written and flushed. A replacement is on disk before the next job; an append is handed to the
// system, and put on disk by the next sync. The bytes are made on the writing thread too, by a
// function given the job.
class DurableWriter
{
public:
    using Bytes = std::function<QByteArray()>;

    DurableWriter() = default;
    // Finishes every write asked for first.
    ~DurableWriter();
    DurableWriter(const DurableWriter &) = delete;
    DurableWriter &operator=(const DurableWriter &) = delete;

    // Gives `path` the content `bytes` whole (DurableFile::replace); appends go to it from then on.
    void replace(const QString &path, Bytes bytes);
    // Appends to the file last replaced.
    void append(Bytes bytes);
    // Puts what was appended on disk, on a thread of its own: appends meanwhile are not held up
    // by a disk that takes its time.
    void sync();
    // Called on the writing thread with what failed, each time a write fails.
    void onFailure(std::function<void(const QString &)> failed) { m_onFailure = std::move(failed); }
    // Removes the file last replaced; nothing is appended to it any more.
    void remove(const QString &path);
    // Returns once every write asked for so far is done.
    void wait();

    // Whether a write failed since the last call; the file may then end in a torn record.
    bool takeFailure() { return m_failed.exchange(false); }
    // Bytes put on disk so far.
    qint64 bytesWritten() const { return m_written; }

private:
    void submit(std::function<void()> job);
    void run();
    void fail(const QString &reason);
    void runSyncs();
    void closeLog();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
    // The handle appends go to, for the syncing thread (-1 while none).
    int m_handle = -1;
    bool m_syncWanted = false;
    bool m_syncing = false;
    std::thread m_syncThread;
    // Used on the writing thread only.
    AppendFile m_log;
    std::atomic<bool> m_failed {false};
    std::function<void(const QString &)> m_onFailure;
    std::atomic<qint64> m_written {0};
};
