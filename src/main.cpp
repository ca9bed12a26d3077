#include "app/frmMDI.h"
#include "platform/ScreenScale.h"
#include "resources/VersionInfo.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ScreenScale::apply();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelwick"));
    QApplication::setOrganizationName(QStringLiteral("Tarmicon"));
    QApplication::setApplicationVersion(QStringLiteral(PELWICK_VERSION));
    StartProgram();
    return QApplication::exec();
}
