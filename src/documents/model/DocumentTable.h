#pragma once

#include <QList>

#include <memory>

class Document;

// A slot record's Modified: a view of its document's own flag, read and written under the
// record's name, so that whoever follows the document sees every change of it.
class ModifiedFlag
{
public:
    explicit ModifiedFlag(Document *document)
        : m_document(document)
    { }
    operator bool() const;
    ModifiedFlag &operator=(bool modified);

private:
    Document *m_document;
};

// The registry of documents: one numbered slot per document, never removed, marked Closed when
// its window unloads and handed out again, lowest number first. Each slot's record holds the
// slot's document, which outlives the windows that show it. The table knows no window: the
// window wing keeps a window for each slot (DocumentWindows) and creates them.
struct DocState
{
    DocState();

private:
    std::shared_ptr<Document> m_document;

public:
    bool Closed = false;
    ModifiedFlag Modified;

    Document &document() const { return *m_document; }
};

// The table runs from slot 0 (never used) to the upper bound N, which only grows.
extern QList<DocState> DocStates;

// Sizes the table to bounds 0 to 1 with zero records.
void SetUpDocumentTable();

// The table's upper bound N.
int DocumentTableBound();

// The lowest free slot, or a new one at N + 1 when none is free.
int AllocateSlot();

bool AnyDocumentOpen();
