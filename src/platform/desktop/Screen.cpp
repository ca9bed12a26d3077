#include "platform/desktop/Screen.h"

#include "platform/desktop/DesignFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QRegularExpression>

namespace {

QStringList &fontsForTesting()
{
    static QStringList fonts;
    return fonts;
}

int &busyDepth()
{
    static int depth = 0;
    return depth;
}

// The long time format of most locales holds the time-zone name ('t'); the general date format
// shows the time alone. The zone goes with what only belongs to it: brackets around it and the
// comma or spaces that set it off ("H:mm:ss (t)", "HH:mm:ss, t", "t HH:mm:ss").
QString timeFormatWithoutZone(const QString &format)
{
    static const QRegularExpression zone(QStringLiteral("[\\s,]*[(\\[\uFF08]?t+[)\\]\uFF09]?"));
    // Quoted parts are literal text; only the parts between them hold fields.
    const QStringList parts = format.split(QLatin1Char('\''));
    QStringList kept;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        if (i % 2 == 0)
            part.remove(zone);
        kept << part;
    }
    return kept.join(QLatin1Char('\'')).trimmed();
}

} // namespace

QStringList Screen::FontNames()
{
    return DesignFonts::familiesAsKnown(
        fontsForTesting().isEmpty() ? QFontDatabase::families() : fontsForTesting());
}

void Screen::setFontsForTesting(const QStringList &fonts)
{
    fontsForTesting() = fonts;
}

QWidget *Screen::ActiveControl()
{
    return QApplication::focusWidget();
}

QString Screen::GeneralDateTime(const QDateTime &when, const QLocale &locale)
{
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(
            when.time(), timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

Screen::BusyPointer::BusyPointer()
{
    if (busyDepth()++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

Screen::BusyPointer::~BusyPointer()
{
    if (--busyDepth() == 0)
        QApplication::restoreOverrideCursor();
}

bool Screen::BusyPointer::isShowing()
{
    return busyDepth() > 0;
}
