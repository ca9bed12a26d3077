#pragma once

#include <QString>

// The four most recently used files, kept in the settings store and shown at the foot of the
// File menu of the frame and of every open document window.
namespace RecentFiles {

void PushRecentFile(const QString &path);
void RefreshRecentMenus();
bool IsRecentFile(const QString &path);
void RecordRecentFile(const QString &path);

// A click on a recent-file entry: reopens the file it names.
void OpenRecentFile(const QString &path);

} // namespace RecentFiles
