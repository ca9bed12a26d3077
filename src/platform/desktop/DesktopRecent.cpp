#include "platform/desktop/DesktopRecent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMimeDatabase>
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

void addTo(GBookmarkFile *list, const QString &path)
{
    const QByteArray uri = uriOf(path);
    const QByteArray mime = QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    const QByteArray command = name + " %u";
    g_bookmark_file_set_mime_type(list, uri.constData(), mime.constData());
    // Adding the program, or counting one more use of it, also dates the entry now.
    g_bookmark_file_add_application(list, uri.constData(), name.constData(), command.constData());
}

// For a few seconds after a file dialog of the toolkit's: the toolkit keeps a copy of the list
// of its own, which it writes whole after its change, over what was written meanwhile. Each time
// the list changes, the names that are no file go again, and the files this program added since
// come back.
class ListKeeper : public QObject
{
public:
    static ListKeeper *running() { return s_running; }

    static void start(const QString &forget)
    {
        if (!s_running)
            s_running = new ListKeeper;
        s_running->m_forget << forget;
        s_running->m_end.start(ForgetFor);
        s_running->keep();
    }

    void added(const QString &path) { m_added << path; }

private:
    ListKeeper()
        : QObject(QCoreApplication::instance())
    {
        const QString folder = QFileInfo(DesktopRecent::ListFile()).absolutePath();
        QDir().mkpath(folder);
        // The toolkit replaces the file as it writes it, so its folder is watched.
        m_watcher.addPath(folder);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ListKeeper::keep);
        m_end.setSingleShot(true);
        connect(&m_end, &QTimer::timeout, this, &QObject::deleteLater);
    }
    ~ListKeeper() override { s_running = nullptr; }

    void keep()
    {
        const QByteArray file = QFile::encodeName(DesktopRecent::ListFile());
        if (!QFileInfo::exists(QFile::decodeName(file)))
            return;
        GBookmarkFile *list = readList(file);
        if (!list)
            return;
        bool changed = false;
        for (const QString &path : std::as_const(m_forget)) {
            if (!QFileInfo(path).isFile())
                changed = g_bookmark_file_remove_item(list, uriOf(path).constData(), nullptr)
                    || changed;
        }
        for (const QString &path : std::as_const(m_added)) {
            if (QFileInfo(path).isFile()
                && !g_bookmark_file_has_item(list, uriOf(path).constData())) {
                addTo(list, path);
                changed = true;
            }
        }
        if (changed)
            writeList(list, file);
        g_bookmark_file_free(list);
    }

    static inline ListKeeper *s_running = nullptr;
    QFileSystemWatcher m_watcher;
    QTimer m_end;
    QStringList m_forget;
    QStringList m_added;
};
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
    addTo(list, path);
    writeList(list, file);
    g_bookmark_file_free(list);
    if (ListKeeper *keeper = ListKeeper::running())
        keeper->added(path);
#else
    Q_UNUSED(path);
#endif
}

void DesktopRecent::ForgetUnlessAFile(const QString &path)
{
#ifdef PELWICK_GLIB
    ListKeeper::start(path);
#else
    Q_UNUSED(path);
#endif
}
