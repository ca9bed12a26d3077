#include "platform/desktop/DesktopRecent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#ifdef PELWICK_GLIB
#include <glib.h>
#endif

namespace {

// How long a name that is no file is kept out of the list after a dialog: the toolkit writes its
// list a quarter of a second after a change, once it has looked at the file.
constexpr int ForgetFor = 10000;

#ifdef PELWICK_GLIB
// The list, read; nothing when it is there but can't be read, so that it is never replaced by
// one that lost its entries.
GBookmarkFile *readList(const QByteArray &file)
{
    GBookmarkFile *list = g_bookmark_file_new();
    GError *error = nullptr;
    if (g_bookmark_file_load_from_file(list, file.constData(), &error))
        return list;
    const bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
    if (!missing)
        qWarning("pelwick: the desktop's list of recent files %s can't be read: %s",
            file.constData(), error->message);
    g_error_free(error);
    if (missing)
        return list;
    g_bookmark_file_free(list);
    return nullptr;
}

// Writes the list whole, as the desktop's own library does: a new file renamed over the old,
// readable by the user alone.
void writeList(GBookmarkFile *list, const QByteArray &file)
{
    GError *error = nullptr;
    gsize length = 0;
    gchar *data = g_bookmark_file_to_data(list, &length, &error);
    if (data) {
        QDir().mkpath(QFileInfo(QFile::decodeName(file)).absolutePath());
        g_file_set_contents_full(
            file.constData(), data, gssize(length), G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error);
        g_free(data);
    }
    if (error) {
        qWarning("pelwick: the desktop's list of recent files %s can't be written: %s",
            file.constData(), error->message);
        g_error_free(error);
    }
}

QByteArray uriOf(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

// Takes `path` out of the list where the list names it and no file is there.
void forgetNow(const QString &path)
{
    if (QFileInfo(path).isFile())
        return;
    const QByteArray file = QFile::encodeName(DesktopRecent::ListFile());
    if (!QFileInfo::exists(QFile::decodeName(file)))
        return;
    GBookmarkFile *list = readList(file);
    if (!list)
        return;
    const QByteArray uri = uriOf(path);
    if (g_bookmark_file_remove_item(list, uri.constData(), nullptr))
        writeList(list, file);
    g_bookmark_file_free(list);
}
#endif

} // namespace

bool DesktopRecent::IsKept()
{
#ifdef PELWICK_GLIB
    return true;
#else
    return false;
#endif
}

QString DesktopRecent::ListFile()
{
    // Read each time: the desktop's variable, as GLib takes it, and tests set it per run.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/recently-used.xbel");
}

void DesktopRecent::Add(const QString &path)
{
#ifdef PELWICK_GLIB
    const QByteArray file = QFile::encodeName(ListFile());
    GBookmarkFile *list = readList(file);
    if (!list)
        return;
    const QByteArray uri = uriOf(path);
    const QByteArray mime = QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    const QByteArray command = name + " %u";
    g_bookmark_file_set_mime_type(list, uri.constData(), mime.constData());
    // Adding the program, or counting one more use of it, also dates the entry now.
    g_bookmark_file_add_application(list, uri.constData(), name.constData(), command.constData());
    writeList(list, file);
    g_bookmark_file_free(list);
#else
    Q_UNUSED(path);
#endif
}

void DesktopRecent::ForgetUnlessAFile(const QString &path)
{
#ifdef PELWICK_GLIB
    forgetNow(path);
    // The toolkit replaces the file as it writes it, so its folder is watched.
    auto *watcher = new QFileSystemWatcher(QCoreApplication::instance());
    const QString folder = QFileInfo(ListFile()).absolutePath();
    QDir().mkpath(folder);
    watcher->addPath(folder);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher,
        [path](const QString &) { forgetNow(path); });
    QTimer::singleShot(ForgetFor, watcher, &QObject::deleteLater);
#else
    Q_UNUSED(path);
#endif
}
