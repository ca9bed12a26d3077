/*
 * Blocks reads of one file, by an unshared handle on Windows and by clearing its permissions
 * elsewhere.
 */
#include "UnreadableFile.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <windows.h>
#else
#include <QFile>
#endif

#ifdef Q_OS_WIN

// The share mode of 0 makes other opens fail until the destructor closes the handle.
UnreadableFile::UnreadableFile(const QString &path)
    : m_handle(
        CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
            GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
{
    if (m_handle == INVALID_HANDLE_VALUE)
        qFatal("cannot lock test file %s", qPrintable(path));
}

UnreadableFile::~UnreadableFile()
{
    CloseHandle(m_handle);
}

#else

UnreadableFile::UnreadableFile(const QString &path)
{
    QFile::setPermissions(path, {});
}

UnreadableFile::~UnreadableFile() = default;

#endif
