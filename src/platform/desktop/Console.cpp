/*
 * Prints a text where the person who started the program can see it. On Windows it tries a
 * redirected handle, then the parent's console, then a message box, and each helper returns false
 * to pass the text on. Elsewhere it writes straight to the standard stream.
 */
#include "platform/desktop/Console.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cstdio>
#endif

#ifdef Q_OS_WIN

namespace {

// A handle the start redirected (to a file or a pipe) takes the text as bytes.
bool writeToRedirection(HANDLE handle, const QString &text)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    // A console or other character device is refused here, which leaves the text to the next way
    // out.
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE)
        return false;
    const QByteArray bytes = text.toUtf8();
    DWORD written = 0;
    return WriteFile(handle, bytes.constData(), DWORD(bytes.size()), &written, nullptr);
}

bool writeToParentConsole(const QString &text)
{
    // Fails when the parent has no console, as with a start from Explorer.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    // Opens the attached console's screen buffer by name, so the standard handles don't matter.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    bool written = false;
    if (console != INVALID_HANDLE_VALUE) {
        // The prompt is back already: the text starts on a line of its own.
        const QString shown
            = QStringLiteral("\r\n") + QString(text).replace(u'\n', QStringLiteral("\r\n"));
        DWORD count = 0;
        written = WriteConsoleW(console, reinterpret_cast<const wchar_t *>(shown.utf16()),
            DWORD(shown.size()), &count, nullptr);
        CloseHandle(console);
    }
    // Undoes the attachment whether or not the write worked, once the handle is closed.
    FreeConsole();
    return written;
}

} // namespace

void Console::Print(const QString &text, Stream stream)
{
    const HANDLE handle
        = GetStdHandle(stream == Stream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (writeToRedirection(handle, text) || writeToParentConsole(text))
        return;
    const QString title = QCoreApplication::applicationName();
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()),
        reinterpret_cast<const wchar_t *>(title.utf16()),
        MB_OK | (stream == Stream::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

#else

void Console::Print(const QString &text, Stream stream)
{
    // Encoded for the locale, unlike the UTF-8 of a redirected Windows handle.
    std::fputs(text.toLocal8Bit().constData(), stream == Stream::Error ? stderr : stdout);
    std::fflush(stream == Stream::Error ? stderr : stdout);
}

#endif
