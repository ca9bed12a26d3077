#include "app/CommandLine.h"
#include "app/FileArrivals.h"
#include "app/frmMDI.h"
#include "platform/desktop/RunningInstance.h"
#include "platform/desktop/ScreenScale.h"
#include "resources/VersionInfo.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    ScreenScale::apply();
    QApplication::setApplicationName(QStringLiteral("pelwick"));
    QApplication::setOrganizationName(QStringLiteral("Tarmicon"));
    QApplication::setApplicationVersion(QStringLiteral(PELWICK_VERSION));
    // The desktop entry's name, by which Wayland desktops match the windows to it.
    QApplication::setDesktopFileName(QStringLiteral("example.tarmicon.pelwick"));

    // The command line is read, and the files handed to a running program, before the display
    // is opened: --help works without one, and a later start ends at once. Relative names are
    // taken from the folder the command started in, which start-up changes.
    CommandLine::Options options;
    RunningInstance::StartLock startLock;
    {
        QCoreApplication reader(argc, argv);
        options = CommandLine::Parse(QCoreApplication::arguments(), QDir::currentPath());
        if (options.action != CommandLine::Options::Action::Run) {
            const bool failed = options.action == CommandLine::Options::Action::Fail;
            std::fputs(options.output.toLocal8Bit().constData(), failed ? stderr : stdout);
            return CommandLine::ExitCode(options);
        }
        if (!options.newWindow && RunningInstance::HandOver(options.files))
            return 0;
    }

    QApplication app(argc, argv);
    FileArrivals arrivals;
    InstanceServer server(
        [&arrivals](const QStringList &files) { return arrivals.Receive(files); });
    // A frame of its own leaves the name to the frame that has it.
    if (!options.newWindow)
        server.listen();
    startLock.unlock();

    StartProgram();
    FileArrivals::Open(options.files);
    return QApplication::exec();
}
