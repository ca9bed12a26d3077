#pragma once

#include "platform/files/FileIdentity.h"

#include <QByteArray>
#include <QString>

// Whether another program changed a document's file since the document read or wrote it. What
// the user is asked about such a change is the storage's (FileChangePrompts).
namespace FileChanges {

// What a file was when a document last read or wrote it.
struct DiskState
{
    bool known = false;
    FileIdentity identity;
    // A digest of the bytes (ContentDigest), so that a file touched or written again with the
    // same content counts as unchanged, also in a later run.
    quint64 digest = 0;
    // The changed file the user was last told about, so one change is reported once.
    FileIdentity reported;
    // Whether the user was told that the file is gone, so that is told once too.
    bool reportedGone = false;
};

// The file as it is now, with `bytes` as its content. Taken before reading, a change made while
// the file is read still shows later.
DiskState Describe(const QString &path, const QByteArray &bytes);
DiskState Describe(const FileIdentity &identity, const QByteArray &bytes);
// The same, for content of that digest.
DiskState Describe(const QString &path, quint64 digest);

enum class Change {
    None,
    Changed,
    // No regular file there any more: a save writes it again without asking.
    Gone,
};

// How the file at `path` differs from `state`. A file whose content turns out the same is taken
// as unchanged, and `state` notes its new identity.
Change Compare(DiskState &state, const QString &path);

// Whether the file the document read or wrote at `path` is no longer there at all, so that its
// text is now nowhere but in the document.
bool IsGone(const DiskState &state, const QString &path);

} // namespace FileChanges
