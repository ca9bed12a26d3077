/*
 * Reads a whole file into a growing buffer and gives up once it passes the limit.
 */
#include "platform/FileReading.h"

#include <QFile>

#include <algorithm>

FileReading::Content FileReading::readAll(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const QString tooBig
        = QStringLiteral("The file is larger than %1 MB, the most a document can hold.")
              .arg(limit >> 20);
    // The size a file reports is only a hint: some report 0 and never end.
    if (file.size() > limit)
        return {std::nullopt, tooBig};
    // Room for one byte beyond the limit is enough to detect a file that is too big.
    QByteArray bytes(
        std::min(std::max<qint64>(file.size(), 1 << 16), limit + 1), Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        // Here size is at most limit, so resizing adds room and a read of 0 means the end, not a
        // full buffer.
        if (size == bytes.size())
            bytes.resize(std::min(size * 2, limit + 1));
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
