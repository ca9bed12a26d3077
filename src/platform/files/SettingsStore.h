#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The per-user settings store, addressed by application, section and key, holding text.
// It lives in QSettings' native per-user format: an INI file under $XDG_CONFIG_HOME on Linux,
// the key HKEY_CURRENT_USER\Software\<application> of the registry on Windows.
namespace SettingsStore {

using Pairs = QList<QPair<QString, QString>>;

enum class Status { Ok, Unreadable, Unwritable };

// Returns the value, or "" when the key is missing.
QString Get(const QString &application, const QString &section, const QString &key);

// Returns the section's (key, value) pairs in the order the keys were created.
Pairs GetAll(const QString &application, const QString &section);

// Creates or replaces a key. Returns the store's state afterwards; nothing is written to a store
// that could not be read, so a damaged file is never replaced by a partial one.
Status Save(
    const QString &application, const QString &section, const QString &key, const QString &value);

// Creates or replaces keys, in the order given, in one write: when it fails, the store holds
// none of them and reads back as it was.
Status Save(const QString &application, const QString &section, const Pairs &values);

// Puts the Windows stores under `key` instead of HKEY_CURRENT_USER\Software, so that tests keep
// theirs apart from the user's (elsewhere they set XDG_CONFIG_HOME, and this changes nothing).
void setRegistryRootForTesting(const QString &key);

// Where the application's store lives, for messages.
QString Location(const QString &application);

// After a write failed: the system's reason why the store can't be written now (its file may not
// be written, its folder is no folder, the disk is full), found by trying to write beside it as
// a save does; "" where no reason shows (a Windows store, a failure that has passed).
QString WriteProblem(const QString &application);

} // namespace SettingsStore
