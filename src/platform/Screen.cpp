#include "platform/Screen.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>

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

// The long time format of some locales ends with the time-zone name; the general date format
// shows the time alone, so the zone ('t' outside quotes) is taken out.
QString timeFormatWithoutZone(const QString &format)
{
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

QStringList Screen::FontNames()
{
    if (!fontsForTesting().isEmpty())
        return fontsForTesting();
    return QFontDatabase::families();
}

void Screen::setFontsForTesting(const QStringList &fonts)
{
    fontsForTesting() = fonts;
}

QWidget *Screen::ActiveControl()
{
    return QApplication::focusWidget();
}

QString Screen::GeneralDateTime(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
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
