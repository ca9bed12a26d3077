/*
 * Keeps two parallel lists, windows and records, under one slot number. AllocateSlot claims a
 * number, then SetDocumentTag builds the window on it and hands it to the running frame. Slot 0 is
 * skipped by the loops here.
 */
#include "documents/DocumentTable.h"

#include "documents/Document.h"
#include "documents/DocumentFrame.h"
#include "documents/frmNotePad.h"

ModifiedFlag::operator bool() const
{
    return m_document->isModified();
}

ModifiedFlag &ModifiedFlag::operator=(bool modified)
{
    m_document->setModified(modified);
    return *this;
}

// Copies of a record share one document, so the plain pointer in Modified stays valid in each.
DocState::DocState()
    : m_document(std::make_shared<Document>())
    , Modified(m_document.get())
{ }

QList<QPointer<frmNotePad>> DocWindows;
QList<DocState> DocStates;

void SetUpDocumentTable()
{
    DocWindows = QList<QPointer<frmNotePad>>(2);
    DocStates = QList<DocState>(2);
}

int DocumentTableBound()
{
    return int(DocWindows.size()) - 1;
}

// With slots 1 to 3 and only 2 closed it returns 2; with none closed it appends to both lists and
// returns 4.
int AllocateSlot()
{
    const int bound = DocumentTableBound();
    for (int i = 1; i <= bound; ++i) {
        if (DocStates[i].Closed) {
            DocStates[i].Closed = false;
            return i;
        }
    }
    DocWindows.append(nullptr);
    DocStates.append(DocState {});
    return bound + 1;
}

bool AnyDocumentOpen()
{
    for (int i = 1; i <= DocumentTableBound(); ++i) {
        if (!DocStates[i].Closed)
            return true;
    }
    return false;
}

frmNotePad *SetDocumentTag(int slot)
{
    // A slot's window that has unloaded is gone; a fresh one takes its place.
    if (DocWindows[slot] && !DocWindows[slot]->isUnloaded())
        return DocWindows[slot];
    // The document outlives its windows, so it is reset before a new one shows it.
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
    for (int i = 1; i <= DocumentTableBound(); ++i) {
        // A slot just allocated may have no window yet.
        if (!DocStates[i].Closed && DocWindows[i])
            documents.append(DocWindows[i]);
    }
    return documents;
}
