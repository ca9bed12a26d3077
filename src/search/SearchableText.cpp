#include "search/SearchableText.h"

#include "platform/text/TextBox.h"
#include "search/TextFinder.h"

#include <QTextDocument>

namespace {

// Long enough that upper-casing a stretch costs little beside searching it, short enough that its
// copy is no burden.
constexpr qsizetype StretchLength = 1 << 20;

} // namespace

SearchableText::SearchableText(TextBox *box)
    : QObject(box)
    , m_box(box)
{
    connect(box->document(), &QTextDocument::contentsChange, this, [this] {
        m_kept = QString();
        m_hasKept = false;
    });
}

SearchableText *SearchableText::of(TextBox *box)
{
    auto *searchable = box->findChild<SearchableText *>(QString(), Qt::FindDirectChildrenOnly);
    return searchable ? searchable : new SearchableText(box);
}

QString SearchableText::text() const
{
    return m_box->Text();
}

QString SearchableText::upperCased() const
{
    return TextFinder::upperCased(m_box->Text());
}

QStringView SearchableText::stretch(qsizetype from, qsizetype to, Qt::CaseSensitivity cs)
{
    if (!m_hasKept) {
        m_kept = m_box->Text();
        m_hasKept = true;
    }
    if (cs == Qt::CaseSensitive)
        return QStringView(m_kept).sliced(from, to - from);
    // One character on either side is upper-cased too, so a surrogate pair at the edge is
    // upper-cased as a whole.
    const qsizetype before = from > 0 ? 1 : 0;
    const qsizetype after = to < m_kept.size() ? 1 : 0;
    TextFinder::upperCaseInto(
        QStringView(m_kept).sliced(from - before, to - from + before + after), m_upper);
    return QStringView(m_upper).sliced(before, to - from);
}

qsizetype SearchableText::indexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    const qsizetype length = m_box->textLength();
    from = std::max<qsizetype>(from, 0);
    qsizetype found = -1;
    // Each stretch holds the starts from `from` on, and room for the needle after the last one.
    for (; found < 0 && from + needle.size() <= length; from += StretchLength) {
        const qsizetype to = std::min(length, from + StretchLength + needle.size() - 1);
        const qsizetype at = TextFinder::indexOf(stretch(from, to, cs), needle, 0);
        if (at >= 0)
            found = from + at;
    }
    return found;
}

qsizetype SearchableText::lastIndexOf(QStringView needle, qsizetype from, Qt::CaseSensitivity cs)
{
    const qsizetype length = m_box->textLength();
    qsizetype last = std::min(from, length - needle.size());
    qsizetype found = -1;
    // Each stretch holds the starts up to `last`, and the needle after the last of them.
    for (; found < 0 && last >= 0; last -= StretchLength) {
        const qsizetype first = std::max<qsizetype>(0, last - StretchLength + 1);
        const qsizetype at = TextFinder::lastIndexOf(
            stretch(first, last + needle.size(), cs), needle, last - first);
        if (at >= 0)
            found = first + at;
    }
    return found;
}
