#include "platform/text/TextLines.h"

#include "platform/text/LinePieces.h"
#include "platform/text/TextBox.h"

#include <QTextBlock>
#include <QTextDocument>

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

// The surrogate pairs between two document positions: each is one character, of two positions.
// (LinePieces never parts a pair, so each block's text holds its pairs whole.)
int pairsBetween(const QTextDocument *document, int from, int to)
{
    int pairs = 0;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const QString text = block.text();
        const qsizetype end = qMin(text.size(), qsizetype(to - block.position()));
        for (qsizetype i = qMax(0, from - block.position()); i < end; ++i) {
            if (startsPair(text, i)) {
                ++pairs;
                ++i;
            }
        }
    }
    return pairs;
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
