#include "documents/codec/CharsetDetection.h"

#ifdef PELWICK_UCHARDET
#include <uchardet/uchardet.h>

#include <memory>
#endif

QByteArray CharsetDetection::detect(QByteArrayView bytes)
{
#ifdef PELWICK_UCHARDET
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), size_t(bytes.size())) != 0)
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
