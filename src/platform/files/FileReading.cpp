#include "platform/files/FileReading.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

FileReading::Content FileReading::readAll(const QString &path, qint64 limit)
{
    QFile file(path);
    // A file another program holds open and shares with nobody says so here (on Windows).
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {std::nullopt, file.errorString()};
    const QString tooBig
        = QStringLiteral("The file is larger than %1 MB, the most a document can hold.")
              .arg(limit >> 20);
    // The size a file reports is only a hint: some report 0 and never end. Some also take only
    // whole records, so the buffer grows in 64 KiB steps.
    constexpr qint64 bump = 1 << 16;
    if (file.size() > limit)
        return {std::nullopt, tooBig};
    QByteArray bytes(std::min((file.size() / bump + 1) * bump, limit + bump), Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(std::min(size * 2, limit + bump));
        const qint64 got = file.read(bytes.data() + size, bytes.size() - size);
        if (got < 0)
            return {std::nullopt, file.errorString()};
        if (got == 0)
            break;
        size += got;
        if (size > limit)
            return {std::nullopt, tooBig};
    }
    bytes.resize(size);
    return {bytes, {}};
}

QString FileReading::notAFile(const QString &path)
{
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("It is a folder, not a file.");
    if (!file.exists())
        return file.isSymLink() ? QStringLiteral("It is a link to a file that is not there.")
                                : QStringLiteral("There is no such file.");
    return {};
}
