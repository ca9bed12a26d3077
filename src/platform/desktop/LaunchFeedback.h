#pragma once

#include <QByteArray>
#include <QList>

// The launch feedback of freedesktop desktops (the startup-notification protocol): a launcher
// that starts the program with DESKTOP_STARTUP_ID set shows a busy pointer or a spinning entry
// until the program says it has come up. Qt says so as the first window shows; a start that hands
// its files to the running program shows none, so the running program says it for that start.
namespace LaunchFeedback {

// This start's launch, from the environment; empty when no launcher is waiting.
QByteArray StartupId();

// Bytes in one X11 message of the protocol.
constexpr qsizetype PieceSize = 20;

// What ends the launch `id`: "remove: ID=" and the id quoted, its quotes and backslashes escaped,
// with the closing NUL, in pieces of PieceSize bytes (the last one padded with NULs).
QList<QByteArray> RemoveMessagePieces(const QByteArray &id);

// Ends the launch `id` on the X11 display the program runs on; elsewhere, or with no id, nothing.
void End(const QByteArray &id);

} // namespace LaunchFeedback
