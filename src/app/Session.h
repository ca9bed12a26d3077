#pragma once

class QMdiArea;
class QWidget;

// What the program remembers for the next start: where the frame was, always, and, when
// Options > Reopen Documents at Start is on, the files that were open with their caret, font,
// zoom and window placement. Kept in the settings store's "Session" section, written at a
// normal exit and, while the program runs, a moment after it changes, so that a program that
// is killed leaves it as its journals leave the text.
namespace Session {

// Puts the frame where the last normal exit left it; the very first start keeps the design place.
void RestoreFrame(QWidget *frame);

// At a normal exit, once every document agreed to close and before they do.
void Save(const QWidget *frame, const QMdiArea *workspace);

// From start-up on: writes the session again a moment after it changes (a document opened,
// closed or brought to the top, a caret moved, a window moved, resized, renamed or zoomed).
void Follow(QWidget *frame, QMdiArea *workspace);

// At start: reopens the files the last normal exit remembered, when the option is on. Files open
// already (recovered ones) and files that are gone are left out.
void Reopen(QMdiArea *workspace);

} // namespace Session
