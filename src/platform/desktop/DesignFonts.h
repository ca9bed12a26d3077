#pragma once

#include <QFont>

// The bold fonts the windows are designed in. The design's own font comes first; where it is
// missing, a font of the same widths where there is one, so texts still fit their controls.
namespace DesignFonts {

QFont sansSerif(qreal points = 8.25);
QFont serif(qreal points);
QFont heavy(qreal points);

} // namespace DesignFonts
