#pragma once

#include <QByteArray>
#include <QString>

// Buffers that hold a whole file or its text. Each page of fresh memory costs a fault the first
// time it is written, and at 4 KiB a page, the faults of 100 MB read and decoded took more time
// than the reading and decoding; so where the system offers large pages (Linux's transparent huge
// pages, 2 MiB), these buffers ask for them. Elsewhere they are ordinary buffers.
namespace LargeBuffers {

// Uninitialized buffers of `size` bytes or characters.
QByteArray bytes(qsizetype size);
QString text(qsizetype size);

// Asks for large pages for the untouched part of `bytes` from `from` on, after it grew.
void grown(QByteArray &bytes, qsizetype from);

} // namespace LargeBuffers
