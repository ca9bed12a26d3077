#pragma once

#include <QString>

// The desktop's list of recently used files, $XDG_DATA_HOME/recently-used.xbel, which file
// dialogs, file managers and launchers show. It is kept through GLib's bookmark file, the
// library that keeps it for the desktops themselves; a build without GLib (Windows) keeps none.
namespace DesktopRecent {

// Whether this build keeps the list.
bool IsKept();

// The file the list is in.
QString ListFile();

// Notes that the program opened or saved the file at `path` now. A list that can't be read is
// left as it is.
void Add(const QString &path);

// A name that a file dialog put into the list (a toolkit's dialog notes what it returns) but that
// names no file: the file written has the default extension added. It is taken out now, and
// again while the toolkit may still write its own copy of the list, for a few seconds; the files
// added meanwhile are kept in the list over that copy.
void ForgetUnlessAFile(const QString &path);

} // namespace DesktopRecent
