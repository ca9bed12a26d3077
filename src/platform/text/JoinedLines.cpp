/*
 * Lets a big text take few blocks by turning line feeds into joiners, and tracks where those
 * joiners stand in the document. The free functions decide whether a text is big enough and
 * rewrite it. JoinerIndex then keeps two parallel lists, positions and marks, in step with the
 * document. It has to be told of each change in order, because it patches the lists instead of
 * rebuilding them. An announced append skips reading the new characters back.
 */
#include "platform/text/JoinedLines.h"

#include "platform/text/BlockProperties.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {

qsizetype joinAboveNow = JoinedLines::JoinAbove;

} // namespace

void JoinedLines::setJoinAbove(qsizetype characters)
{
    joinAboveNow = characters;
}

bool JoinedLines::joins(QStringView text)
{
    // The size is compared first, so a small text is not scanned for separators.
    return text.size() > joinAboveNow && joins(text.size(), text.contains(QChar::LineSeparator));
}

bool JoinedLines::joins(qsizetype length, bool holdsLineSeparator)
{
    // A text with line separators of its own keeps one block per line: most such texts are
    // small, and telling those separators from joiners costs a format each.
    return length > joinAboveNow && !holdsLineSeparator;
}

QString JoinedLines::joined(QStringView lines)
{
    QString text = lines.toString();
    QChar *data = text.data();
    qsizetype blockStart = 0;
    int blockLines = 1;
    // A line feed is joined when the block would still hold few enough lines and characters with
    // the line after it.
    for (qsizetype at = lines.indexOf(QLatin1Char('\n')); at >= 0;) {
        const qsizetype next = lines.indexOf(QLatin1Char('\n'), at + 1);
        const qsizetype nextEnd = next < 0 ? lines.size() : next;
        // Positions are offsets into `lines`, which stays unchanged while the copy is rewritten.
        // With blockStart 0, a next line ending at 2047 is still joined, while one ending at 2048
        // keeps its line feed and starts a new block. A single line longer than that stays whole
        // here.
        if (blockLines < MostLines && nextEnd - blockStart < MostCharacters) {
            data[at] = QChar::LineSeparator;
            ++blockLines;
        } else {
            blockStart = at + 1;
            blockLines = 1;
        }
        at = next;
    }
    return text;
}

QTextCharFormat JoinedLines::ownSeparatorFormat(QTextCharFormat format)
{
    format.setProperty(BlockProperty::OwnLineSeparator, true);
    return format;
}

JoinerIndex::JoinerIndex(const QTextDocument *document)
    : m_document(document)
{ }

void JoinerIndex::setOn(bool on)
{
    m_on = on;
    m_positions.clear();
    m_marks.clear();
    if (on) {
        // characterCount() includes the paragraph separator that ends the document, which is left
        // out of the range.
        Found found = joinersIn(0, m_document->characterCount() - 1);
        m_positions = std::move(found.positions);
        m_marks = std::move(found.marks);
    }
}

void JoinerIndex::expect(int position, const QString &text)
{
    QList<int> positions;
    for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
         at = text.indexOf(QChar::LineSeparator, at + 1))
        positions << position + int(at);
    QList<qint8> marks(positions.size(), NoMark);
    // Each U+2028 in `text` counts as a joiner here, so a text with separators of its own must not
    // come this way.
    expect(position, int(text.size()), std::move(positions), std::move(marks));
}

void JoinerIndex::expect(int position, int length, QList<int> positions, QList<qint8> marks)
{
    // Held for one change only; a second call before that change replaces the first. The lists
    // must be equally long and the positions ascending, as they are appended unchecked.
    m_expectedAt = position;
    m_expectedLength = length;
    m_expected = {std::move(positions), std::move(marks)};
}

void JoinerIndex::documentChanged(int position, int removed, int added)
{
    // Taken out even while the index is off, so that a stale expectation cannot match a later
    // change.
    const int expectedAt = std::exchange(m_expectedAt, -1);
    const Found expected = std::exchange(m_expected, Found());
    if (!m_on)
        return;
    const int end = position + added;
    // The change may be reported as starting a little before the expected text, so only its end
    // has to match: text expected at 100 with length 50 fits a change at 99 that added 51. With
    // every known joiner before the change, appending keeps the list sorted.
    if (expectedAt >= position && removed == 0 && end == expectedAt + m_expectedLength
        && (m_positions.isEmpty() || m_positions.last() < position)) {
        m_positions += expected.positions;
        m_marks += expected.marks;
        return;
    }
    // The joiners among what went are dropped, those after it move, and what came in is looked
    // through: a change names its characters even when only their formats changed.
    const auto first = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    // With joiners at 5, 12 and 20, a change at 10 that removes 5 and adds 2 drops 12 and moves 20
    // to 17. Characters 10 and 11 are then searched for new joiners.
    const auto last = std::lower_bound(first, m_positions.end(), position + removed);
    const int moved = added - removed;
    for (auto after = last; after != m_positions.end(); ++after)
        *after += moved;
    // Kept as numbers because erasing invalidates the iterators, and the marks need the same place
    // and count.
    const qsizetype insertAt = first - m_positions.begin();
    const qsizetype erased = last - first;
    m_positions.erase(first, last);
    m_marks.remove(insertAt, erased);
    const Found found = joinersIn(position, position + added);
    // Makes one gap of the right size and then fills it, so the tail moves only once.
    m_positions.insert(insertAt, found.positions.size(), 0);
    std::copy(found.positions.cbegin(), found.positions.cend(), m_positions.begin() + insertAt);
    m_marks.insert(insertAt, found.marks.size(), NoMark);
    std::copy(found.marks.cbegin(), found.marks.cend(), m_marks.begin() + insertAt);
}

int JoinerIndex::before(int documentPosition) const
{
    // A joiner exactly at documentPosition is not counted, so the result is also the index of the
    // first joiner at or after it.
    return int(std::lower_bound(m_positions.cbegin(), m_positions.cend(), documentPosition)
        - m_positions.cbegin());
}

bool JoinerIndex::hasMarks() const
{
    return std::any_of(m_marks.cbegin(), m_marks.cend(), [](qint8 mark) { return mark != NoMark; });
}

JoinerIndex::Found JoinerIndex::joinersIn(int from, int to) const
{
    Found found;
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = fragment.position();
            if (start >= to)
                break;
            const QTextCharFormat format = fragment.charFormat();
            if (start + fragment.length() <= from
                || format.hasProperty(BlockProperty::OwnLineSeparator))
                continue;
            // A fragment has one character format throughout, so its mark holds for every joiner
            // in it. Testing for the property first tells a kind of 0 from no kind at all.
            const qint8 mark = format.hasProperty(BlockProperty::BreakKind)
                ? qint8(format.intProperty(BlockProperty::BreakKind))
                : NoMark;
            const QString text = fragment.text();
            for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0;
                 at = text.indexOf(QChar::LineSeparator, at + 1)) {
                const int position = start + int(at);
                // The first and last fragments may reach beyond the range, and joiners out there
                // are already in the index.
                if (position >= from && position < to) {
                    found.positions << position;
                    found.marks << mark;
                }
            }
        }
    }
    return found;
}
