#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Names the charset of bytes that are no Unicode, as a detector made for the job tells it from
// their byte statistics (uchardet, where the build found it): "SHIFT_JIS", "GB18030", "KOI8-R",
// ... Empty where it tells none, or where the build has no detector.
namespace CharsetDetection {

QByteArray detect(QByteArrayView bytes);
// Whether this build has a detector.
bool available();

} // namespace CharsetDetection
