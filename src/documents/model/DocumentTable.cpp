/*
 * Keeps the global list of document records and hands out slot numbers, reusing the lowest slot
 * marked Closed before the list grows.
 */
#include "documents/model/DocumentTable.h"

#include "documents/model/Document.h"

ModifiedFlag::operator bool() const
{
    return m_document->isModified();
}

ModifiedFlag &ModifiedFlag::operator=(bool modified)
{
    m_document->setModified(modified);
    return *this;
}

// Modified takes its pointer from m_document, so m_document must stay declared before it.
DocState::DocState()
    : m_document(std::make_shared<Document>())
    , Modified(m_document.get())
{ }

QList<DocState> DocStates;

void SetUpDocumentTable()
{
    DocStates = QList<DocState>(2);
}

int DocumentTableBound()
{
    return int(DocStates.size()) - 1;
}

int AllocateSlot()
{
    const int bound = DocumentTableBound();
    for (int i = 1; i <= bound; ++i) {
        if (DocStates[i].Closed) {
            DocStates[i].Closed = false;
            return i;
        }
    }
    // With a bound of 2 and neither slot closed, the new record lands at index 3.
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
