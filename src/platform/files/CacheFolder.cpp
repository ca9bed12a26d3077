/*
 * Composes the path of a named folder below a per-user root, which a test root replaces while it
 * is not empty; it only builds text and creates nothing on disk.
 */
#include "platform/files/CacheFolder.h"

#include <QStandardPaths>

namespace {

QString testRoot;

QString systemRoot()
{
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
#endif
}

} // namespace

QString CacheFolder::path(const QString &name)
{
    const QString root = testRoot.isEmpty() ? systemRoot() : testRoot;
#ifdef Q_OS_WIN
    QString folder = name;
    // An empty name has no first character to index.
    if (!folder.isEmpty())
        folder[0] = folder[0].toUpper();
    return root + QStringLiteral("/Pelwick/") + folder;
#else
    return root + QStringLiteral("/pelwick/") + name;
#endif
}

void CacheFolder::setRootForTesting(const QString &folder)
{
    testRoot = folder;
}
