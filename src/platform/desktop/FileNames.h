#pragma once

#include <QByteArray>
#include <QString>

// File names as the system has them. On Linux a name is any bytes; the program holds names as
// text, so a name that is not valid UTF-8 keeps each stray byte as a character of its own
// (U+DC80 to U+DCFF, which no real text holds), and such a name is refused by name rather than
// taken for another file whose name merely looks the same. So is a name that no system can be
// given as it is: one holding a NUL character (the system would read it as the name up to
// there, another file), or half of a UTF-16 pair (which reaches the system as other bytes).
namespace FileNames {

// The name `bytes` from the system (a command-line argument, a dropped file's path).
QString fromSystem(const QByteArray &bytes);

// Whether `name` is one the program can open and save: no stray byte, no NUL, no half pair.
bool isUsable(const QString &name);

// `name` as the shell writes it, stray bytes and control characters as $'\ooo', a half pair
// as $'\uDxxx': caf'$'\351''.txt.
QString shellQuoted(const QString &name);

// The messages for a name that `isUsable` refuses, when it was to be opened and to be saved.
QString unusableText(const QString &name);
QString unsavableText(const QString &name);

} // namespace FileNames
