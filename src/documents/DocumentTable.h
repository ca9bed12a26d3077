#pragma once

#include <QList>
#include <QPointer>

class frmNotePad;

// The registry of document windows: one numbered slot per document, never removed, marked
// Closed when its window unloads and handed out again, lowest number first.
struct DocState
{
    bool Closed = false;
    bool Modified = false;
};

// Both tables run from slot 0 (never used) to the upper bound N, which only grows.
extern QList<QPointer<frmNotePad>> DocWindows;
extern QList<DocState> DocStates;

// Sizes both tables to bounds 0 to 1 with zero records.
void SetUpDocumentTable();

// The table's upper bound N.
int DocumentTableBound();

// The lowest free slot, or a new one at N + 1 when none is free.
int AllocateSlot();

bool AnyDocumentOpen();

// Setting a slot's Tag: the slot's window is created afresh from its design values and loaded
// inside the frame, which shows it.
frmNotePad *SetDocumentTag(int slot);

// The open document window of each slot that is not Closed, in slot order.
QList<frmNotePad *> OpenDocuments();
