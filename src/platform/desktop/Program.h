#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QUrl;

// The program itself and other programs.
namespace Program {

// Ends the program at once: every window closes without any close request.
void End();

// Whether End() has been called since the program (or a test) last started.
bool isEnding();
void resetEnding();

// Window styles for started programs.
enum WindowStyle { Hidden = 0, NormalFocus = 1 };

struct StartRequest
{
    QString program;
    QStringList arguments;
    int windowStyle = NormalFocus;
};

// Starts another program from an argument list, never through a shell, without waiting for it.
// Returns false when it could not be started. The handler can be replaced in tests.
bool Start(const QString &program, const QStringList &arguments, int windowStyle = NormalFocus);

using StartHandler = std::function<bool(const StartRequest &)>;
void setStartHandler(StartHandler handler);

// Opens a web address in the user's web browser. False when none could be started, also where
// the desktop's opener would only find that out after it started (see WebBrowserKnown).
bool OpenWebAddress(const QUrl &address);

// On freedesktop systems, whether xdg-open would find a web browser: $BROWSER, a handler of web
// addresses that xdg-mime names, or one of the browsers xdg-open falls back to on the PATH.
bool WebBrowserKnown();

// The folder that holds the program file.
QString Folder();

} // namespace Program
