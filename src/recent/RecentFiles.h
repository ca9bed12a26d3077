#pragma once

#include "platform/SettingsStore.h"

#include <QString>

#include <array>

class QAction;
class QMenu;

// The four most recently used files, kept in the settings store and shown at the foot of the
// File menu of the frame and of every open document window.
namespace RecentFiles {

// Stores `path` as the newest entry, moving the others down one place; the fourth falls off.
// Returns the store's state: nothing is written to a store that can't be read.
SettingsStore::Status PushRecentFile(const QString &path);

// Shows the stored entries in the menus of the frame and of every open document window.
void RefreshRecentMenus();

// Whether one of the frame's entries shows exactly `path`.
bool IsRecentFile(const QString &path);

// Stores `path` unless the frame already lists it, and refreshes the menus.
void RecordRecentFile(const QString &path);

// The menu items of a File menu: a separator, then four entries, all hidden until the list is
// shown; choosing an entry reopens the file it names.
using MenuItems = std::array<QAction *, 5>;
void AddMenuItems(QMenu *menu, MenuItems &items);

// A click on a recent-file entry: reopens the file it names.
void OpenRecentFile(const QString &path);

} // namespace RecentFiles
