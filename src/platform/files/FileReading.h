#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a whole file with a bound, so that a file that never ends or that is too big to hold
// is refused instead of exhausting memory.
namespace FileReading {

// The most a document may hold, 1 GiB: far above any text file people edit, and below the
// ceiling of the text box's positions, which are int (2^31 - 1 characters; see the code map's
// "How a file's bytes travel"). Once shown, 1 GiB of ASCII is 2 GiB of UTF-16 text.
constexpr qint64 Limit = qint64(1) << 30;

// The message of a file refused by `limit`, which it names in the unit it is a whole number of:
// "1 GiB", "256 MiB", or bytes.
QString tooBigReason(qint64 limit);

struct Content
{
    // The file's bytes, or nothing when it could not be read to its end.
    std::optional<QByteArray> bytes;
    // Why it was not read, when that is known: the bound passed, or the system's error text.
    QString reason;
};

// Reads the whole of `path`, up to `limit` bytes.
Content readAll(const QString &path, qint64 limit = Limit);

// Starts reading `path` whole on a thread of its own, so that the start-up that opens it next
// finds it read: the next readAll() of `path` takes those bytes, unless the file has changed
// since (by its FileIdentity), and reads it again then.
void readAhead(const QString &path);
// Lets go of what was read ahead and not taken, once its reading has ended.
void dropReadAhead();

// Why `path` is no file to read, where a user would not see it from the name: there is nothing
// there, or a folder, a pipe, a device or a socket. "" for a regular file.
QString notAFile(const QString &path);

} // namespace FileReading
