#pragma once

#include <QByteArray>
#include <QString>

// File names as the system has them. On Linux a name is any bytes; the program holds names as
// text, so a name that is not valid UTF-8 keeps each stray byte as a character of its own
// (U+DC80 to U+DCFF, which no real text holds), and such a name is refused by name rather than
// taken for another file whose name merely looks the same.
namespace FileNames {

// The name `bytes` from the system (a command-line argument, a dropped file's path).
QString fromSystem(const QByteArray &bytes);

// Whether `name` is one the program can open and save, that is, it holds no stray byte.
bool isUsable(const QString &name);

// `name` as the shell writes it, stray bytes as $'\ooo': caf'$'\351''.txt.
QString shellQuoted(const QString &name);

// The message for a name that `isUsable` refuses.
QString unusableText(const QString &name);

} // namespace FileNames
