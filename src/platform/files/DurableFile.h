#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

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

// A file that only grows, each append flushed to disk before it returns.
class AppendFile
{
public:
    // Opens the existing file at `path` for appending.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    // Returns "" once `bytes` are on disk, else what failed.
    QString append(const QByteArray &bytes);
    void close() { m_file.close(); }

private:
    QFile m_file;
};
