#pragma once

#include <QFont>
#include <QStringList>

// The bold fonts the windows are designed in. The design's own font comes first; where it is
// missing, a font of the same widths where there is one, so texts still fit their controls.
namespace DesignFonts {

QFont sansSerif(qreal points = 8.25);
QFont serif(qreal points);
QFont heavy(qreal points);

// `families` as users know them: a family that several foundries make is listed by Qt once for
// each, as "Nimbus Sans [URW ]" and "Nimbus Sans [UKWN]"; it stays once, without the foundry,
// where it first came. A family asked for by that name gets the best of them.
QStringList familiesAsKnown(const QStringList &families);

} // namespace DesignFonts
