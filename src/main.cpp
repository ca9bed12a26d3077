#include "app/CommandLine.h"
#include "app/FileArrivals.h"
#include "app/frmMDI.h"
#include "platform/desktop/Console.h"
#include "platform/desktop/RunningInstance.h"
#include "platform/desktop/ScreenScale.h"
#include "platform/files/FileReading.h"
#include "resources/VersionInfo.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <optional>

namespace {

// While the display is being opened: the toolkit's messages wait, and if it can't open one
// (it would abort), the start ends with one line of its own and leaves nothing behind.
struct DisplayOpening
{
    static inline RunningInstance::StartLock *lock = nullptr;
    static inline QString display;
    static inline QStringList held;

    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtFatalMsg) {
            held << message;
            return;
        }
        if (lock)
            lock->unlock();
        Console::Print(QStringLiteral("pelwick: can't open the display %1\n").arg(display),
            Console::Stream::Error);
        std::_Exit(1);
    }

    static void done()
    {
        qInstallMessageHandler(nullptr);
        for (const QString &message : std::as_const(held))
            Console::Print(message + QLatin1Char('\n'), Console::Stream::Error);
        held.clear();
        lock = nullptr;
    }
};

} // namespace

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
    QString display;
    std::optional<RunningInstance::StartLock> startLock;
    bool takesName = false;
    // Another frame on the display: this one starts beside it rather than on top of it.
    bool besideAnother = false;
    {
        QCoreApplication reader(argc, argv);
        options = CommandLine::Parse(CommandLine::Arguments(argc, argv), QDir::currentPath());
        if (options.action != CommandLine::Options::Action::Run) {
            const bool failed = options.action == CommandLine::Options::Action::Fail;
            Console::Print(
                options.output, failed ? Console::Stream::Error : Console::Stream::Output);
            return CommandLine::ExitCode(options);
        }
        display = RunningInstance::DisplayName(options.display);
        startLock.emplace(display);
        if (!options.newWindow) {
            const RunningInstance::Answer answer
                = RunningInstance::HandOver(options.files, display);
            if (answer == RunningInstance::Answer::Taken)
                return 0;
            takesName = RunningInstance::TakesOverAfter(answer);
            besideAnother = answer == RunningInstance::Answer::NoAnswer
                || answer == RunningInstance::Answer::Refused;
        } else {
            besideAnother = RunningInstance::SomeoneListens(display);
        }
    }

    // The first file is read while the window is made, the longer part of showing a big file.
    if (!options.files.isEmpty())
        FileReading::readAhead(options.files.first());

    DisplayOpening::lock = &*startLock;
    DisplayOpening::display
        = display == QLatin1String("none") ? QStringLiteral("(none is set)") : display;
    qInstallMessageHandler(DisplayOpening::handle);
    QApplication app(argc, argv);
    DisplayOpening::done();

    FileArrivals arrivals;
    InstanceServer server([&arrivals] { return arrivals.IsTaking(); },
        [&arrivals](const QStringList &files) { return arrivals.Receive(files); });
    // A frame of its own leaves the name to the frame that has it, and so does a start that a
    // frame did not answer: that frame may only be held up.
    if (takesName)
        server.listen(display);
    startLock->unlock();

    StartProgram(besideAnother ? FramePlace::BesideAnother : FramePlace::Own);
    FileArrivals::Open(options.files);
    FileReading::dropReadAhead();
    return QApplication::exec();
}
