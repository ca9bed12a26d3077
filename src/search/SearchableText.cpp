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

namespace {

// A kept copy costs two bytes a character: up to this many characters it is kept, and each search
// after the first runs at the speed of memory; a bigger text is read part by part each time.
constexpr qsizetype KeptUpTo = qsizetype(32) << 20;
// The size of the parts a search reads at a time: big enough that reading one costs little more
// than searching it.
constexpr qsizetype PartSize = 1 << 20;

qsizetype find(QStringView haystack, QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? TextFinder::indexOf(haystack, needle, from)
                                   : TextFinder::indexOfIgnoringCase(haystack, needle, from);
}

qsizetype findLast(QStringView haystack, QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? TextFinder::lastIndexOf(haystack, needle, from)
                                   : TextFinder::lastIndexOfIgnoringCase(haystack, needle, from);
}

} // namespace

bool SearchableText::keepsText(QStringView needle) const
{
    return m_hasText || needle.size() > PartSize / 2 || m_box->textLength() <= KeptUpTo;
}

QString SearchableText::part(qsizetype start, qsizetype length) const
{
    return m_box->textMid(int(start), int(qMin(length, qsizetype(INT_MAX))));
}

qsizetype SearchableText::indexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    if (keepsText(needle))
        return find(text(), needle, from, cs);
    // Each part overlaps the next by the needle's length less one, so that every start before
    // the next part is looked at with all of its characters.
    const qsizetype length = m_box->textLength();
    for (qsizetype start = qMax(qsizetype(0), from); start <= length; start += PartSize) {
        const qsizetype at = find(part(start, PartSize + needle.size() - 1), needle, 0, cs);
        if (at >= 0)
            return start + at;
        if (start + PartSize >= length)
            break;
    }
    return -1;
}

qsizetype SearchableText::lastIndexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    if (keepsText(needle))
        return findLast(text(), needle, from, cs);
    if (from < 0)
        return -1;
    // Parts from the end backwards, each ending where a start before the last part would.
    qsizetype end = qMin(from + needle.size(), qsizetype(m_box->textLength()));
    for (;;) {
        const qsizetype start = qMax(qsizetype(0), end - PartSize);
        const QString text = part(start, end - start);
        const qsizetype at = findLast(text, needle, qMin(from - start, text.size()), cs);
        if (at >= 0)
            return start + at;
        if (start == 0)
            return -1;
        end = start + needle.size() - 1;
    }
}
