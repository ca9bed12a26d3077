#pragma once

#include "platform/files/SettingsStore.h"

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
// Nothing shows while the program has no frame.
void RefreshRecentMenus();

// Whether one of the frame's entries shows exactly `path`.
bool IsRecentFile(const QString &path);

// Stores `path` unless the frame already lists it, and refreshes the menus.
void RecordRecentFile(const QString &path);

// The menu items of a File menu: a separator, then four entries, all hidden until the list is
// shown. An entry keeps the path it shows as its data; the window connects the entries to its
// own click handler.
using MenuItems = std::array<QAction *, 5>;

// Whose File menu the items are in: the frame's entries are the ones IsRecentFile reads.
enum class Owner { Frame, Document };

// Adds the items to `menu`; from then on they show the list, until the menu goes or, for a
// document window, until ForgetMenuItems.
void AddMenuItems(QMenu *menu, MenuItems &items, Owner owner);

// A document window unloading: its items stop showing the list.
void ForgetMenuItems(const MenuItems &items);

} // namespace RecentFiles
