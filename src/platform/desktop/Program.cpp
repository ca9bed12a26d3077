#include "platform/desktop/Program.h"

#include <QApplication>
#include <QProcess>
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
    ending() = true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        window->hide();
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
    if (const auto &handler = startHandler())
        return handler(request);
    // A detached process gets its own ordinary window; nothing waits for it.
    return QProcess::startDetached(program, arguments);
}

void Program::setStartHandler(StartHandler handler)
{
    startHandler() = std::move(handler);
}

QString Program::Folder()
{
    return QCoreApplication::applicationDirPath();
}
