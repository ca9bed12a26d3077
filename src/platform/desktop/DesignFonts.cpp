/*
 * Builds bold fonts from ordered lists of family names and reduces given family names to plain,
 * distinct ones.
 */
#include "platform/desktop/DesignFonts.h"

#include <QRegularExpression>
#include <QSet>

namespace {

QFont boldFont(const QStringList &families, qreal points, QFont::StyleHint hint)
{
    QFont font;
    // Qt tries the families in this order; the style hint guides its choice when none is
    // installed.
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

QStringList DesignFonts::familiesAsKnown(const QStringList &families)
{
    // Matches a bracketed suffix and the spaces before it, only at the end of the name: "Name
    // [Maker]" becomes "Name".
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QStringList known;
    QSet<QString> seen;
    for (const QString &family : families) {
        QString name = family;
        name.remove(foundry);
        // Names that differ only in the suffix become one entry at the first one's place, so the
        // order given is kept.
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            known.append(name);
        }
    }
    return known;
}
