/*
 * Keeps a list of guarded window pointers beside the document table, indexed by the same slot
 * numbers, so a window deleted elsewhere reads as nullptr here. Opening a file and recovering a
 * journal take the same path: allocate a slot, have SetDocumentTag make its window, then fill that
 * window's document.
 */
#include "documents/window/DocumentWindows.h"

#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/recovery/RecoveryJournal.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentFrame.h"
#include "documents/window/frmNotePad.h"

QList<QPointer<frmNotePad>> DocWindows;

void SetUpDocumentWindows()
{
    SetUpDocumentTable();
    DocWindows = QList<QPointer<frmNotePad>>(DocumentTableBound() + 1);
}

frmNotePad *SetDocumentTag(int slot)
{
    // The table can have outgrown this list: with 5 entries and slot 5, the list grows to 6 so
    // that index 5 exists.
    if (DocWindows.size() <= slot)
        DocWindows.resize(slot + 1);
    // A slot's window that has unloaded is gone; a fresh one takes its place.
    if (DocWindows[slot] && !DocWindows[slot]->isUnloaded())
        return DocWindows[slot];
    // Reached only when a new window is needed; a live window has returned above with its document
    // untouched.
    DocStates[slot].document().startAfresh();
    auto *window = new frmNotePad(QString::number(slot));
    DocWindows[slot] = window;
    if (DocumentFrame *frame = DocumentFrame::running())
        frame->addDocumentWindow(window);
    return window;
}

QList<frmNotePad *> OpenDocuments()
{
    QList<frmNotePad *> documents;
    // Slot 0 is skipped, and value() gives a null pointer for a slot beyond the list's end.
    for (int i = 1; i <= DocumentTableBound(); ++i) {
        if (!DocStates[i].Closed && DocWindows.value(i))
            documents.append(DocWindows[i]);
    }
    return documents;
}

void LoadDocument(const QString &path)
{
    std::optional<DocumentFiles::FileText> file = DocumentFiles::ReadFileText(path);
    // Reading comes before the slot is allocated, so a failed read leaves no empty window behind.
    if (!file)
        return;
    frmNotePad *window = SetDocumentTag(AllocateSlot());
    DocumentFiles::ShowFileText(window->document(), window->Text1, path, std::move(*file));
}

frmNotePad *OpenRecoveredDocument(const JournalFile::State &state)
{
    frmNotePad *window = SetDocumentTag(AllocateSlot());
    window->journal()->restore(state, window->slot());
    return window;
}
