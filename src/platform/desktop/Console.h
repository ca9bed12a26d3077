#pragma once

#include <QString>

// Text for the person who started the program: help, its version, a usage error, why it could
// not start.
namespace Console {

enum class Stream { Output, Error };

// Writes `text` to standard output or standard error. On Windows, where a windowed program has
// neither, it goes to the console the program was started from, or, started from Explorer, into
// a message box.
void Print(const QString &text, Stream stream);

} // namespace Console
