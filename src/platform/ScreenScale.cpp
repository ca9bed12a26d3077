#include "platform/ScreenScale.h"

#include <QGuiApplication>

void ScreenScale::apply()
{
    // Whole device pixels per logical pixel: the toolbar pictures then scale without blur or
    // uneven pixels on high-density screens.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
}
