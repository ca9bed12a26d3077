#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

class QWidget;

// Screen services: the screen fonts, the busy pointer, the active control and the current date
// and time as text.
namespace Screen {

// The screen's fonts in the platform's order.
QStringList FontNames();

// Replaces the list of screen fonts (tests show a one-font system this way); an empty list
// restores the real fonts.
void setFontsForTesting(const QStringList &fonts);

// The control that has the keyboard focus, or nullptr.
QWidget *ActiveControl();

// The date and time in the system's general format: short date, a space, long time.
QString GeneralDateTime(const QDateTime &when = QDateTime::currentDateTime(),
    const QLocale &locale = QLocale::system());

// Shows the busy pointer for as long as it lives; nesting and early returns stay balanced.
class BusyPointer
{
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

    // Whether the busy pointer shows now (for tests).
    static bool isShowing();
};

} // namespace Screen
