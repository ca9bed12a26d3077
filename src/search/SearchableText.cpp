#include "search/SearchableText.h"

#include "platform/text/TextBox.h"
#include "search/TextFinder.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Beyond these, patching the kept text would cost more than building it again.
constexpr qsizetype MostChanges = 16;
constexpr qsizetype MostAddedCharacters = 1 << 16;

} // namespace

SearchableText::SearchableText(TextBox *box)
    : QObject(box)
    , m_box(box)
{
    connect(box->document(), &QTextDocument::contentsChange, this, &SearchableText::noteChange);
}

SearchableText *SearchableText::of(TextBox *box)
{
    auto *searchable = box->findChild<SearchableText *>(QString(), Qt::FindDirectChildrenOnly);
    return searchable ? searchable : new SearchableText(box);
}

QStringView SearchableText::text()
{
    applyChanges();
    if (!m_hasText) {
        m_text = m_box->Text();
        m_hasText = true;
    }
    return m_text;
}

QStringView SearchableText::upperCased()
{
    text();
    if (!m_hasUpper) {
        TextFinder::upperCaseInto(m_text, m_upper);
        m_hasUpper = true;
    }
    return m_upper;
}

void SearchableText::noteChange(int position, int removed, int added)
{
    if (!m_hasText)
        return;
    // Document positions are text positions only while no long line is shown in pieces.
    const QTextDocument *document = m_box->document();
    if (m_box->showsPieces() || m_changes.size() >= MostChanges || added > MostAddedCharacters
        || position + added > document->characterCount() - 1) {
        forget();
        return;
    }
    QTextCursor cursor(m_box->document());
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    m_changes.append({position, removed, withLineFeeds(cursor.selectedText())});
}

void SearchableText::applyChanges()
{
    for (const Change &change : std::as_const(m_changes)) {
        if (change.position + change.removed > m_text.size()) {
            forget();
            return;
        }
        m_text.replace(change.position, change.removed, change.added);
        if (m_hasUpper)
            m_upper.replace(change.position, change.removed, TextFinder::upperCased(change.added));
    }
    m_changes.clear();
    if (m_hasText && m_text.size() != m_box->textLength())
        forget();
}

void SearchableText::forget()
{
    // The upper-cased copy keeps its memory for the next search.
    m_text.clear();
    m_hasText = false;
    m_hasUpper = false;
    m_changes.clear();
}
