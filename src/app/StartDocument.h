#pragma once

class QMdiArea;

// The "Untitled" document the program starts with.
namespace StartDocument {

// Closes it if nobody has used it yet (empty and unmodified), keeping the active window active:
// once documents came back at start it would only be left behind.
void LetGoIfUntouched(QMdiArea *workspace);

} // namespace StartDocument
