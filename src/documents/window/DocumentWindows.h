#pragma once

#include "documents/recovery/JournalFile.h"

#include <QList>
#include <QPointer>
#include <QString>

class frmNotePad;

// The window of each slot of the document table, and the one place where document windows are
// made: the table below knows documents only.

// Runs from slot 0 (never used) to the table's upper bound; a slot that never had a window, or
// whose window is gone, holds nullptr.
extern QList<QPointer<frmNotePad>> DocWindows;

// Empties the document table and the windows of its slots, for a frame that starts.
void SetUpDocumentWindows();

// Setting a slot's Tag: the slot's window is created afresh from its design values and loaded
// inside the frame, which shows it.
frmNotePad *SetDocumentTag(int slot);

// The open document window of each slot that is not Closed, in slot order.
QList<frmNotePad *> OpenDocuments();

// Opens the file in a new document window captioned with the upper-cased path, or tells the user
// that it can't be opened.
void LoadDocument(const QString &path);

// Opens a document window with what a journal kept: modified, with its text, format and file.
frmNotePad *OpenRecoveredDocument(const JournalFile::State &state);
