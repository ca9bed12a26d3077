#include "platform/desktop/DesignFonts.h"

#include <QStringList>

namespace {

QFont boldFont(const QStringList &families, qreal points, QFont::StyleHint hint)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace

QFont DesignFonts::sansSerif(qreal points)
{
    return boldFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                        QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        points, QFont::SansSerif);
}

QFont DesignFonts::serif(qreal points)
{
    return boldFont({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")}, points,
        QFont::Serif);
}

QFont DesignFonts::heavy(qreal points)
{
    return boldFont(
        {QStringLiteral("Arial Black"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        points, QFont::SansSerif);
}
