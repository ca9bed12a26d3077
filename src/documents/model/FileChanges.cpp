#include "documents/model/FileChanges.h"

#include "documents/codec/ContentDigest.h"

#include <QFile>

namespace {

// Files are digested in pieces, so a file on disk needs no more memory than one piece.
constexpr qsizetype PieceSize = 1 << 20;

// The digest of the file's bytes, or nothing when it can't be read whole.
std::optional<quint64> digestOfFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    ContentDigest digest;
    qint64 total = 0;
    while (true) {
        const QByteArray piece = file.read(PieceSize);
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
        if (piece.isEmpty())
            break;
        total += piece.size();
        if (total > size)
            return std::nullopt;
        digest.add(piece);
    }
    return total == size ? std::optional(digest.result()) : std::nullopt;
}

FileChanges::DiskState described(const FileIdentity &identity, quint64 digest)
{
    FileChanges::DiskState state;
    state.known = identity.isFile;
    state.identity = identity;
    state.digest = digest;
    return state;
}

} // namespace

FileChanges::DiskState FileChanges::Describe(const FileIdentity &identity, const QByteArray &bytes)
{
    return described(identity, ContentDigest::of(bytes));
}

FileChanges::DiskState FileChanges::Describe(const QString &path, const QByteArray &bytes)
{
    return Describe(path, ContentDigest::of(bytes));
}

FileChanges::DiskState FileChanges::Describe(const QString &path, quint64 digest)
{
    return described(FileIdentity::of(path), digest);
}

bool FileChanges::IsGone(const DiskState &state, const QString &path)
{
    return state.known && !path.isEmpty() && !FileIdentity::of(path).exists;
}

FileChanges::Change FileChanges::Compare(DiskState &state, const QString &path)
{
    const FileIdentity now = FileIdentity::of(path);
    // A link, or anything but a file, where a file was read is another file.
    if (state.known && now.exists && (now.isLink != state.identity.isLink || !now.isFile))
        return Change::Changed;
    if (!now.isFile)
        return Change::Gone;
    if (!state.known || now == state.identity)
        return Change::None;
    if (now.size == state.identity.size && digestOfFile(path, now.size) == state.digest) {
        state.identity = now;
        return Change::None;
    }
    return Change::Changed;
}
