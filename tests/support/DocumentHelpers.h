#pragma once

#include <QByteArray>
#include <QString>

class frmNotePad;

// The line break a new document types and ends with: the platform's own.
#ifdef Q_OS_WIN
inline const QByteArray NativeBreak("\r\n");
#else
inline const QByteArray NativeBreak("\n");
#endif

// Opens a document window in the lowest free slot the way File > New does, without its menu:
// captioned "Untitled:N" and not modified.
frmNotePad *openSlot();

// Makes `document` the active one in an active frame, with the keyboard focus in its text.
bool focusText(frmNotePad *document);

// Gives the document's text box `text` and a selection, as if the document had just been loaded:
// not modified.
void setText(frmNotePad *document, const QString &text, int selStart, int selLength = 0);

// Whether the Cut, Copy and Paste buttons of the frame's toolbar are all shown.
bool editButtonsVisible();
