#pragma once

#include <QString>

// The per-user folder of what the program keeps for itself between runs, such as recovery
// journals and the backups of files written in place: ~/.cache/pelwick ($XDG_CACHE_HOME) on
// Linux, %LOCALAPPDATA%\Pelwick on Windows.
namespace CacheFolder {

// The folder `name` in it: "recovery" is ~/.cache/pelwick/recovery on Linux and
// %LOCALAPPDATA%\Pelwick\Recovery on Windows, capitalised as that system's folders are.
QString path(const QString &name);

// Puts the folder under `folder` instead of the system's per-user one, so that tests keep theirs
// apart from the user's and from each other's ("" gives the system's back). Linux tests set
// XDG_CACHE_HOME instead; Windows reads %LOCALAPPDATA% from the system, not from the environment.
void setRootForTesting(const QString &folder);

} // namespace CacheFolder
