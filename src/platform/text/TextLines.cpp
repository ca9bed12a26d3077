#include "platform/text/TextLines.h"

#include "platform/text/LinePieces.h"
#include "platform/text/TextBox.h"

#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextDocument>
#include <QVariant>

// A line ends at a block break that is no display break, and at a joiner (see JoinedLines).

namespace {

// The block that starts the line `block` begins in, as far as block breaks go.
QTextBlock lineStart(QTextBlock block)
{
    while (LinePieces::startsInsideLine(block))
        block = block.previous();
    return block;
}

// The lines that end at block breaks before `block`.
int blockLinesBefore(const TextBox *box, const QTextBlock &block)
{
    // Each display break before the block's start joins two blocks into one line.
    const int position = block.position();
    const int breaksBefore = position - box->textPosition(position);
    return block.blockNumber() - breaksBefore;
}

// The line a document position is on. (Not the whole document: the caret's line shows while the
// rest of a big text comes in.)
int lineAt(const TextBox *box, int position)
{
    const QTextBlock block = box->document()->findBlock(position);
    return blockLinesBefore(box, block) + box->joiners().before(position) + 1;
}

// The document position where the line that `position` is on starts.
int lineStartAt(const TextBox *box, int position)
{
    const int blockStart = lineStart(box->document()->findBlock(position)).position();
    const JoinerIndex &joiners = box->joiners();
    const int before = joiners.before(position);
    return before == 0 ? blockStart : qMax(blockStart, joiners.at(before - 1) + 1);
}

// The first block whose start is on `line` or after it: a binary search over the blocks, since
// each block's line is known from the breaks before it.
QTextBlock firstBlockFrom(const TextBox *box, int line)
{
    const QTextDocument *document = box->wholeDocument();
    int low = 0, high = document->blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (TextLines::lineOf(box, document->findBlockByNumber(middle)) < line)
            low = middle + 1;
        else
            high = middle;
    }
    return document->findBlockByNumber(low);
}

// The document position where `line` starts, of a line the text has.
int startOfLine(const TextBox *box, int line)
{
    const QTextDocument *document = box->wholeDocument();
    if (!box->showsPieces() && !box->joinsLines())
        return document->findBlockByNumber(line - 1).position();
    // A line starts after a joiner, or else at the start of a block.
    const JoinerIndex &joiners = box->joiners();
    int low = 0, high = joiners.count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (lineAt(box, joiners.at(middle) + 1) < line)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < joiners.count() && lineAt(box, joiners.at(low) + 1) == line)
        return joiners.at(low) + 1;
    return firstBlockFrom(box, line).position();
}

bool startsPair(const QString &text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

int pairsIn(const QString &text, qsizetype begin, qsizetype end)
{
    int pairs = 0;
    for (qsizetype i = begin; i < end; ++i) {
        if (startsPair(text, i)) {
            ++pairs;
            ++i;
        }
    }
    return pairs;
}

// A block's count of surrogate pairs, kept with the block's revision: the caret's column counts
// the pairs before it on its line, and a line of many megabytes is thousands of blocks, which
// then need not be read again at each move.
class PairCount : public QTextBlockUserData
{
public:
    PairCount(int atRevision, int counted)
        : revision(atRevision)
        , pairs(counted)
    { }
    const int revision;
    const int pairs;
};

int pairsInBlock(QTextBlock block)
{
    if (const auto *kept = static_cast<const PairCount *>(block.userData());
        kept && kept->revision == block.revision())
        return kept->pairs;
    const QString text = block.text();
    const int pairs = pairsIn(text, 0, text.size());
    block.setUserData(new PairCount(block.revision(), pairs));
    return pairs;
}

// The pairs in the whole blocks from one block up to another, kept for the next time the caret's
// place is asked for until an edit before the second block or a change in the number of blocks:
// a move of the caret within its block, or typing there, counts none of them again.
class WholeBlockPairs : public QObject
{
public:
    static WholeBlockPairs *of(const QTextDocument *document)
    {
        auto *kept = document->property(Property).value<QObject *>();
        if (kept)
            return static_cast<WholeBlockPairs *>(kept);
        auto *made = new WholeBlockPairs(const_cast<QTextDocument *>(document));
        made->parent()->setProperty(Property, QVariant::fromValue<QObject *>(made));
        return made;
    }

    int between(const QTextBlock &first, const QTextBlock &end)
    {
        if (!m_valid || first.blockNumber() != m_first || end.blockNumber() != m_end) {
            m_sum = 0;
            for (QTextBlock block = first; block.isValid() && block != end; block = block.next())
                m_sum += pairsInBlock(block);
            m_first = first.blockNumber();
            m_end = end.blockNumber();
            m_endStart = end.position();
            m_valid = true;
        }
        return m_sum;
    }

private:
    static constexpr const char *Property = "wholeBlockPairs";

    explicit WholeBlockPairs(QTextDocument *document)
        : QObject(document)
    {
        connect(document, &QTextDocument::contentsChange, this,
            [this](int position, int, int) { m_valid = m_valid && position >= m_endStart; });
        connect(document, &QTextDocument::blockCountChanged, this, [this] { m_valid = false; });
    }

    bool m_valid = false;
    int m_first = -1;
    int m_end = -1;
    int m_endStart = 0;
    int m_sum = 0;
};

// The surrogate pairs between two document positions: each is one character, of two positions.
// (LinePieces never parts a pair, so each block's text holds its pairs whole.)
int pairsBetween(const QTextDocument *document, int from, int to)
{
    const QTextBlock first = document->findBlock(from);
    const QTextBlock last = document->findBlock(to);
    const QString firstText = first.text();
    if (first == last || !last.isValid())
        return pairsIn(firstText, from - first.position(),
            qMin(firstText.size(), qsizetype(to - first.position())));
    const QString lastText = last.text();
    return pairsIn(firstText, from - first.position(), firstText.size())
        + WholeBlockPairs::of(document)->between(first.next(), last)
        + pairsIn(lastText, 0, qMin(lastText.size(), qsizetype(to - last.position())));
}

// The text positions that the first `characters` characters from document position `from` take,
// at most `most`.
int positionsOfCharacters(const QTextDocument *document, int from, int characters, int most)
{
    int positions = 0;
    for (QTextBlock block = document->findBlock(from);
         block.isValid() && characters > 0 && positions < most; block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = qMax(0, from - block.position());
             i < text.size() && characters > 0 && positions < most; ++i, --characters) {
            const bool pair = startsPair(text, i);
            positions += pair ? 2 : 1;
            i += pair ? 1 : 0;
        }
    }
    return qMin(positions, most);
}

} // namespace

int TextLines::lineCount(const TextBox *box)
{
    const QTextDocument *document = box->wholeDocument();
    return blockLinesBefore(box, document->lastBlock()) + box->joiners().count() + 1;
}

int TextLines::lineOf(const TextBox *box, const QTextBlock &block)
{
    return blockLinesBefore(box, block) + box->joiners().before(block.position()) + 1;
}

TextLines::Place TextLines::caretPlace(const TextBox *box)
{
    const QTextCursor cursor = box->textCursor();
    const int position = cursor.position();
    if (!box->showsPieces() && !box->joinsLines()) {
        const int lineStart = cursor.block().position();
        return {cursor.blockNumber() + 1,
            position - lineStart - pairsBetween(box->document(), lineStart, position) + 1};
    }
    const int lineStart = lineStartAt(box, position);
    return {lineAt(box, position),
        box->textPosition(position) - box->textPosition(lineStart)
            - pairsBetween(box->document(), lineStart, position) + 1};
}

int TextLines::textPositionOf(const TextBox *box, Place place)
{
    const int lines = lineCount(box);
    if (place.line < 1 || place.line > lines)
        return -1;
    const int lineStart = startOfLine(box, place.line);
    const int lineBegin = box->textPosition(lineStart);
    const int lineEnd = place.line == lines
        ? box->textLength()
        : box->textPosition(startOfLine(box, place.line + 1)) - 1;
    return lineBegin
        + positionsOfCharacters(
            box->wholeDocument(), lineStart, qMax(0, place.column - 1), lineEnd - lineBegin);
}
