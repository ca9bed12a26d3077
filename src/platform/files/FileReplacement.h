#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Gives a file new content so that no failure and no kill at any moment loses what it held.
//
// The new content goes into a new file beside the old one, which takes the old file's owner,
// group, mode, ACL and extended attributes and then replaces it by a rename. Where a new file
// can't keep all that (a second hard link, an owner or group the user can't give, a folder that
// takes no new file, an attribute that can't be copied), the file is written in place instead,
// after its old content has been copied whole to a backup and flushed to disk; the backup goes
// once the new content is on disk.
namespace FileReplacement {

enum class Links {
    // A symbolic link at the path is followed and kept: the file it leads to is written. A link
    // that leads nowhere is refused, never followed to make a new file.
    Follow,
    // A symbolic link at the path is itself replaced by the new file; nothing it leads to is
    // touched.
    Replace,
};

// A file's new content, handed to `put` a piece at a time, in order, so that a big one need not
// be held whole. A write may ask for it more than once; it must give the same bytes each time.
using Content = std::function<void(const std::function<void(QByteArrayView)> &put)>;

// Writes `content` as the whole content of `path`. Returns "" once it is on disk, else the
// system's text for the call that failed (and where the old content was kept, when the file
// could not be given it back).
QString write(const QString &path, const Content &content, Links links = Links::Follow);
QString write(const QString &path, const QByteArray &bytes, Links links = Links::Follow);

// Where the old content of a file written in place is kept when the file's own folder takes no
// new file.
QString backupFolder();

// Whether `backup` holds the old content of the file at `path` from an in-place save of it that
// did not finish: made by a save of this very file (not of another by the same name, nor of one
// it replaced), with the owner, group and mode a save gives a backup, and with no save of the
// file finished since, through any of its names. Anyone else's file under a backup's name is not.
bool isLeftBackupOf(const QString &backup, const QString &path);

// Removes what killed saves of the file at `path` left where unnamed files could not be used:
// their files under a temporary name beside it or in the backup folder, the user's own, that
// no live save is writing. Nothing else is touched.
void clearLeftovers(const QString &path);

// Gives `copy` the owner, group and mode of the file at `original`, where the user may give
// them; a symbolic link at `copy` is left alone.
void giveOwnerAndMode(const QString &copy, const QString &original);

} // namespace FileReplacement
