#include "documents/codec/CharsetDetection.h"

#ifdef PELWICK_UCHARDET
#include <uchardet/uchardet.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

constexpr qsizetype SampleSize = 192 * 1024;

} // namespace
#endif

QByteArray CharsetDetection::detect(QByteArrayView bytes)
{
#ifdef PELWICK_UCHARDET
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    if (!detector)
        return QByteArray();
    // Of a big file, its beginning, middle and end tell enough; the whole took 0.8 s for 20 MB
    // of Cyrillic (the lossless reading that follows is checked over all of it).
    const qsizetype part = SampleSize / 3;
    const qsizetype starts[] = {0, bytes.size() / 2 - part / 2, bytes.size() - part};
    const auto feed = [&](QByteArrayView piece) {
        return uchardet_handle_data(detector.get(), piece.data(), size_t(piece.size())) == 0;
    };
    const bool fed = bytes.size() <= SampleSize
        ? feed(bytes)
        : std::all_of(std::begin(starts), std::end(starts),
            [&](qsizetype start) { return feed(bytes.sliced(start, part)); });
    if (!fed)
        return QByteArray();
    uchardet_data_end(detector.get());
    return QByteArray(uchardet_get_charset(detector.get()));
#else
    Q_UNUSED(bytes)
    return QByteArray();
#endif
}

bool CharsetDetection::available()
{
#ifdef PELWICK_UCHARDET
    return true;
#else
    return false;
#endif
}
