#include "search/SearchableText.h"

#include "platform/TextBox.h"
#include "search/TextFinder.h"

#include <QTextDocument>

SearchableText::SearchableText(TextBox *box)
    : QObject(box)
    , m_box(box) {
    connect(box->document(), &QTextDocument::contentsChange, this, &SearchableText::forget);
}

SearchableText *SearchableText::of(TextBox *box) {
    auto *searchable = box->findChild<SearchableText *>(QString(), Qt::FindDirectChildrenOnly);
    return searchable ? searchable : new SearchableText(box);
}

QStringView SearchableText::text() {
    if (!m_hasText) {
        m_text = m_box->Text();
        m_hasText = true;
    }
    return m_text;
}

QStringView SearchableText::upperCased() {
    if (!m_hasUpper) {
        m_upper = TextFinder::upperCased(text());
        m_hasUpper = true;
    }
    return m_upper;
}

void SearchableText::forget() {
    // Dropping the copies at once keeps an edited document from holding them in memory.
    m_text.clear();
    m_upper.clear();
    m_hasText = false;
    m_hasUpper = false;
}
