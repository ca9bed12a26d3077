#include "platform/files/LargeBuffers.h"

#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

void preferLargePages([[maybe_unused]] void *data, [[maybe_unused]] qsizetype size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // Smaller buffers hold too few whole large pages to be worth it.
    constexpr qsizetype LargeFrom = qsizetype(8) << 20;
    if (size < LargeFrom)
        return;
    // Only whole large pages inside the buffer: the advice covers whole pages of memory.
    constexpr std::uintptr_t LargePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (start + LargePage - 1) & ~(LargePage - 1);
    const std::uintptr_t to = (start + std::uintptr_t(size)) & ~(LargePage - 1);
    // Without large pages the advice fails, and the buffer is an ordinary one.
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#endif
}

} // namespace

QByteArray LargeBuffers::bytes(qsizetype size)
{
    QByteArray buffer(size, Qt::Uninitialized);
    preferLargePages(buffer.data(), size);
    return buffer;
}

QString LargeBuffers::text(qsizetype size)
{
    QString buffer(size, Qt::Uninitialized);
    preferLargePages(buffer.data(), size * qsizetype(sizeof(QChar)));
    return buffer;
}

void LargeBuffers::grown(QByteArray &bytes, qsizetype from)
{
    preferLargePages(bytes.data() + from, bytes.size() - from);
}
