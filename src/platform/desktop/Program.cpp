/*
 * Ends the program, starts others and opens web addresses. The state is two function-local
 * statics: the ending flag, set before any window is touched, and the start handler, which
 * replaces the real process start while it is set. Web addresses go through Qt's desktop services
 * and don't reach that handler.
 */
#include "platform/desktop/Program.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace {

bool &ending()
{
    static bool flag = false;
    return flag;
}

Program::StartHandler &startHandler()
{
    static Program::StartHandler handler;
    return handler;
}

} // namespace

void Program::End()
{
    // Set first, so that code run by the hiding of a window already finds isEnding() true.
    ending() = true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        window->hide();
        // Hiding sends no close event that a window could refuse. Deletion waits for the event
        // loop, so a window's own slot may call End().
        window->deleteLater();
    }
    QCoreApplication::quit();
}

bool Program::isEnding()
{
    return ending();
}

void Program::resetEnding()
{
    ending() = false;
}

bool Program::Start(const QString &program, const QStringList &arguments, int windowStyle)
{
    const StartRequest request {program, arguments, windowStyle};
    // An empty handler counts as false, so setting one brings real starts back.
    if (const auto &handler = startHandler())
        return handler(request);
    // A detached process gets its own ordinary window; nothing waits for it.
    return QProcess::startDetached(program, arguments);
}

void Program::setStartHandler(StartHandler handler)
{
    startHandler() = std::move(handler);
}

bool Program::OpenWebAddress(const QUrl &address)
{
    // Qt's services for X11 and Wayland report success once xdg-open has started, even when it
    // then finds no browser and fails; the other platforms report what really happened.
    const QString platform = QGuiApplication::platformName();
    // The prefix also covers platform names such as "wayland-egl".
    const bool opensThroughXdgOpen
        = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    if (opensThroughXdgOpen && !WebBrowserKnown())
        return false;
    return QDesktopServices::openUrl(address);
}

bool Program::WebBrowserKnown()
{
    // Comes before $BROWSER, which is of no use without xdg-open to read it.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    // Any value that isn't empty counts; whether it names a program isn't checked.
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"),
            QStringLiteral("x-scheme-handler/http")});
    // Blocks the caller for up to five seconds. xdg-mime can succeed and print nothing when no
    // handler is set, so the output counts too. A missing tool, a timeout or a failure falls
    // through to the search below.
    if (query.waitForFinished(5000) && query.exitCode() == 0
        && !query.readAllStandardOutput().trimmed().isEmpty())
        return true;
    for (const char *browser : {"x-www-browser", "firefox", "firefox-esr", "chromium",
             "chromium-browser", "google-chrome", "epiphany", "konqueror", "falkon"}) {
        if (!QStandardPaths::findExecutable(QLatin1String(browser)).isEmpty())
            return true;
    }
    return false;
}

QString Program::Folder()
{
    return QCoreApplication::applicationDirPath();
}
