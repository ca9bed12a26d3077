#include "search/SearchableText.h"

#include "platform/TextBox.h"
#include "search/TextFinder.h"

#include <QTextDocument>

SearchableText::SearchableText(TextBox *box)
    : QObject(box)
    , m_box(box)
{
    connect(box->document(), &QTextDocument::contentsChange, this, &SearchableText::forget);
}

SearchableText *SearchableText::of(TextBox *box)
{
    auto *searchable = box->findChild<SearchableText *>(QString(), Qt::FindDirectChildrenOnly);
    return searchable ? searchable : new SearchableText(box);
}

QStringView SearchableText::text()
{
    if (!m_hasText) {
        m_text = m_box->Text();
        m_hasText = true;
    }
    return m_text;
}

QStringView SearchableText::upperCased()
{
    if (!m_hasUpper) {
        TextFinder::upperCaseInto(text(), m_upper);
        m_hasUpper = true;
    }
    return m_upper;
}

void SearchableText::forget()
{
    // The text is built afresh from the document anyway; the upper-cased copy keeps its memory
    // for the next search.
    m_text.clear();
    m_hasText = false;
    m_hasUpper = false;
}
