#include "app/frmMDI.h"
#include "resources/VersionInfo.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Whole device pixels per logical pixel: the toolbar pictures then scale without blur or
    // uneven pixels on high-density screens.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelwick"));
    QApplication::setOrganizationName(QStringLiteral("Tarmicon"));
    QApplication::setApplicationVersion(QStringLiteral(PELWICK_VERSION));
    StartProgram();
    return QApplication::exec();
}
