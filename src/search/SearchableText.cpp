#include "search/SearchableText.h"

#include "platform/text/TextBox.h"
#include "search/TextFinder.h"

#include <QTextDocument>

SearchableText::SearchableText(TextBox *box)
    : QObject(box)
    , m_box(box)
{
    // Patching the kept text would keep a copy of the whole text for as long as the document
    // lives; the next search builds it again instead.
    connect(box->document(), &QTextDocument::contentsChange, this, [this] {
        m_text = QString();
        m_hasText = false;
    });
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

QString SearchableText::upperCased()
{
    return TextFinder::upperCased(text());
}

qsizetype SearchableText::indexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? TextFinder::indexOf(text(), needle, from)
                                   : TextFinder::indexOfIgnoringCase(text(), needle, from);
}

qsizetype SearchableText::lastIndexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? TextFinder::lastIndexOf(text(), needle, from)
                                   : TextFinder::lastIndexOfIgnoringCase(text(), needle, from);
}
