#pragma once

#include <QString>
#include <QStringList>

// The backups an in-place save leaves when it is cut short (a kill, a power cut): the file's old
// content, whole, beside the file as NAME.pelwick-backup (or -2, -3, ...) or under that name in
// the cache's backup folder. Opening the file offers them back.
namespace LeftBackups {

// The backups of the file at `path`, newest first: regular files under a backup's name, made no
// later than the file was last written, that a save of this very file left and that no save of
// it has made stale since (FileReplacement::isLeftBackupOf).
QStringList find(const QString &path);

// Clears what killed saves of `path` left (FileReplacement::clearLeftovers), then tells the
// user about each backup of `path`, and offers to restore it (the file's current
// content kept first as NAME.pelwick-torn, or -2, ...) or to keep the file and remove the
// backup; Cancel leaves both. Anything that fails is reported and changes nothing.
void Offer(const QString &path);

} // namespace LeftBackups
