#include "platform/files/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// QSettings lists keys sorted by name, so the order in which a section's keys were created is
// kept beside them, in a section of its own that names each section once.
const QString OrderSection = QStringLiteral("Key Order");

// QSettings reports a damaged file only to the first object that reads it; the objects after it
// share what that one parsed and report no error. So the damage is remembered, with the file's
// time stamp, until the file changes.
QHash<QString, QDateTime> damagedFiles;

QString registryRoot = QStringLiteral("HKEY_CURRENT_USER\\Software");

// The store is the application's own: <config folder>/<application>.conf, or the registry key
// Software\<application>. Given only the one name, QSettings would take it for an organization
// and put a Windows store a level deeper, under "OrganizationDefaults".
std::unique_ptr<QSettings> openNative(const QString &application)
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(registryRoot + '\\' + application, QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, application);
#endif
}

// The file the application's store lives in. QSettings reads its file as soon as it is made, so
// the name comes from a store beside it: a FIFO in its place would hold the program up, a device
// pour out bytes for ever.
QString storeFile(const QString &application)
{
    const QSettings beside(
        QSettings::NativeFormat, QSettings::UserScope, application + QStringLiteral(".location"));
    const QFileInfo besideFile(beside.fileName());
    return besideFile.dir().filePath(application + QLatin1Char('.') + besideFile.suffix());
}

#ifndef Q_OS_WIN
// The checks of a store file; a Windows store is a registry key.

// A store is a small file of lines; one that is not is somebody else's file.
constexpr qint64 LargestStore = 1 << 20;

// Whether the value of `line` holds a value of a type of its own, such as "@Variant(...)" or
// "@ByteArray(...)", which QSettings reads (allocating what it says) but this store never
// writes: QSettings writes a text that starts with '@' as "@@", in a list's items too.
bool holdsTypedValue(QStringView line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return false;
    const QStringView value = line.sliced(equals + 1);
    bool quoted = false;
    bool itemStart = true;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (itemStart && (c == u' ' || c == u'\t' || (c == u'"' && !quoted))) {
            quoted = quoted || c == u'"';
            continue;
        }
        if (itemStart && c == u'@' && (i + 1 == value.size() || value[i + 1] != u'@'))
            return true;
        itemStart = false;
        if (c == u'\\')
            ++i;
        else if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            itemStart = true;
    }
    return false;
}

// QSettings takes nearly any bytes for settings (it skips what it can't parse, and would write
// the rest back). What it writes is UTF-8 lines of sections, keys with values, and comments.
bool isSettingsText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        const bool control = std::any_of(line.begin(), line.end(),
            [](QChar c) { return c.category() == QChar::Other_Control && c != u'\t'; });
        if (control)
            return false;
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (!(line.startsWith(u'[') && line.endsWith(u']')) && !line.contains(u'='))
            return false;
        if (holdsTypedValue(line))
            return false;
    }
    return true;
}

// Whether the file at `path`, where it exists, can be a store at all.
bool mayBeStore(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return true;
    if (!file.isFile() || file.size() > LargestStore)
        return false;
    QFile bytes(path);
    return !bytes.open(QIODevice::ReadOnly) || isSettingsText(bytes.read(LargestStore));
}
#endif

// The application's store, or nothing when its file is not a store at all.
std::unique_ptr<QSettings> open(const QString &application)
{
#ifndef Q_OS_WIN
    const QString path = storeFile(application);
    if (QFileInfo(path).isAbsolute() && !mayBeStore(path))
        return nullptr;
#endif
    auto settings = openNative(application);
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
    const auto settings = open(application);
    return settings ? settings->value(keyPath(section, key)).toString() : QString();
}

SettingsStore::Pairs SettingsStore::GetAll(const QString &application, const QString &section)
{
    const auto settings = open(application);
    if (!settings)
        return {};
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
    return Save(application, section, Pairs {{key, value}});
}

SettingsStore::Status SettingsStore::Save(
    const QString &application, const QString &section, const Pairs &values)
{
    const auto settings = open(application);
    if (!settings || !isReadable(*settings))
        return Status::Unreadable;
    // QSettings keeps values it failed to write and shows them to every later reader: they are
    // put back as they were if the write fails.
    QHash<QString, std::optional<QVariant>> before;
    auto change = [&](const QString &path, const QVariant &value) {
        if (!before.contains(path))
            before.insert(path,
                settings->contains(path) ? std::optional(settings->value(path)) : std::nullopt);
        settings->setValue(path, value);
    };
    for (const auto &[key, value] : values) {
        const QString path = keyPath(section, key);
        if (!settings->contains(path)) {
            QStringList order = recordedOrder(*settings, section);
            order.removeAll(key);
            order << key;
            change(keyPath(OrderSection, section), order);
        }
        change(path, value);
    }
    settings->sync();
    if (settings->status() == QSettings::NoError)
        return Status::Ok;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.value())
            settings->setValue(it.key(), *it.value());
        else
            settings->remove(it.key());
    }
    return Status::Unwritable;
}

void SettingsStore::setRegistryRootForTesting(const QString &key)
{
    registryRoot = key;
}

QString SettingsStore::Location(const QString &application)
{
    const auto settings = open(application);
    return settings ? settings->fileName() : storeFile(application);
}

QString SettingsStore::WriteProblem(const QString &application)
{
#ifdef Q_OS_WIN
    Q_UNUSED(application);
    return {};
#else
    const QFileInfo file(Location(application));
    if (file.exists()) {
        QFile store(file.filePath());
        if (!store.open(QIODevice::WriteOnly | QIODevice::Append))
            return store.errorString();
    }
    // QSettings writes a new file beside the store and renames it over it: one of the store's
    // size and some more is written there, and removed.
    QTemporaryFile probe(file.dir().filePath(file.fileName() + QStringLiteral(".probe-XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    const QByteArray bytes(file.size() + 4096, '\n');
    if (probe.write(bytes) != bytes.size() || !probe.flush())
        return probe.errorString();
    return {};
#endif
}
