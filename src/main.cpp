#include "app/frmMDI.h"
#include "platform/ScreenScale.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ScreenScale::apply();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelwick"));
    QApplication::setOrganizationName(QStringLiteral("Tarmicon"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    StartProgram();
    return QApplication::exec();
}
