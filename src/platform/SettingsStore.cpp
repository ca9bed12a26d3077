#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <memory>

namespace {

// QSettings lists keys sorted by name, so the order in which a section's keys were created is
// kept beside them, in a section of its own that names each section once.
const QString OrderSection = QStringLiteral("Key Order");

// QSettings reports a damaged file only to the first object that reads it; the objects after it
// share what that one parsed and report no error. So the damage is remembered, with the file's
// time stamp, until the file changes.
QHash<QString, QDateTime> damagedFiles;

std::unique_ptr<QSettings> open(const QString &application)
{
    auto settings
        = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, application);
    const QString file = settings->fileName();
    const QDateTime stamp = QFileInfo(file).lastModified();
    if (settings->status() == QSettings::FormatError)
        damagedFiles.insert(file, stamp);
    else if (damagedFiles.contains(file) && damagedFiles.value(file) != stamp)
        damagedFiles.remove(file);
    return settings;
}

bool isReadable(const QSettings &settings)
{
    return settings.status() == QSettings::NoError && !damagedFiles.contains(settings.fileName());
}

QString keyPath(const QString &section, const QString &key)
{
    return section + '/' + key;
}

QStringList recordedOrder(QSettings &settings, const QString &section)
{
    return settings.value(keyPath(OrderSection, section)).toStringList();
}

} // namespace

QString SettingsStore::Get(const QString &application, const QString &section, const QString &key)
{
    return open(application)->value(keyPath(section, key)).toString();
}

SettingsStore::Pairs SettingsStore::GetAll(const QString &application, const QString &section)
{
    auto settings = open(application);
    settings->beginGroup(section);
    const QStringList present = settings->childKeys();
    settings->endGroup();

    QStringList ordered;
    for (const QString &key : recordedOrder(*settings, section)) {
        if (present.contains(key) && !ordered.contains(key))
            ordered << key;
    }
    // Keys that some other writer created come after, in the store's own order.
    for (const QString &key : present) {
        if (!ordered.contains(key))
            ordered << key;
    }

    Pairs pairs;
    for (const QString &key : ordered)
        pairs.append({key, settings->value(keyPath(section, key)).toString()});
    return pairs;
}

SettingsStore::Status SettingsStore::Save(
    const QString &application, const QString &section, const QString &key, const QString &value)
{
    auto settings = open(application);
    if (!isReadable(*settings))
        return Status::Unreadable;
    const QString path = keyPath(section, key);
    if (!settings->contains(path)) {
        QStringList order = recordedOrder(*settings, section);
        order.removeAll(key);
        order << key;
        settings->setValue(keyPath(OrderSection, section), order);
    }
    settings->setValue(path, value);
    settings->sync();
    return settings->status() == QSettings::NoError ? Status::Ok : Status::Unwritable;
}

QString SettingsStore::Location(const QString &application)
{
    return open(application)->fileName();
}
