#include "platform/text/TextLines.h"

#include "platform/text/LinePieces.h"
#include "platform/text/TextBox.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// The block that starts the line `block` belongs to.
QTextBlock lineStart(QTextBlock block)
{
    while (LinePieces::startsInsideLine(block))
        block = block.previous();
    return block;
}

// The first block of `line`: a binary search over the blocks, since each block's line is known
// from the display breaks before it.
QTextBlock firstBlockOf(const TextBox *box, int line)
{
    const QTextDocument *document = box->wholeDocument();
    if (!box->showsPieces())
        return document->findBlockByNumber(line - 1);
    int low = line - 1, high = document->blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (TextLines::lineOf(box, document->findBlockByNumber(middle)) < line)
            low = middle + 1;
        else
            high = middle;
    }
    return document->findBlockByNumber(low);
}

} // namespace

int TextLines::lineCount(const TextBox *box)
{
    const QTextDocument *document = box->wholeDocument();
    return lineOf(box, document->lastBlock());
}

int TextLines::lineOf(const TextBox *box, const QTextBlock &block)
{
    // Each display break before the block's start joins two blocks into one line.
    const int position = block.position();
    const int breaksBefore = position - box->textPosition(position);
    return block.blockNumber() + 1 - breaksBefore;
}

TextLines::Place TextLines::caretPlace(const TextBox *box)
{
    const QTextCursor cursor = box->textCursor();
    const QTextBlock block = cursor.block();
    if (!box->showsPieces())
        return {block.blockNumber() + 1, cursor.positionInBlock() + 1};
    const QTextBlock start = lineStart(block);
    return {lineOf(box, start),
        box->textPosition(cursor.position()) - box->textPosition(start.position()) + 1};
}

int TextLines::textPositionOf(const TextBox *box, Place place)
{
    if (place.line < 1 || place.line > lineCount(box))
        return -1;
    const QTextBlock start = firstBlockOf(box, place.line);
    const int lineBegin = box->textPosition(start.position());
    const int lineEnd = place.line == lineCount(box)
        ? box->textLength()
        : box->textPosition(firstBlockOf(box, place.line + 1).position()) - 1;
    return lineBegin + qBound(0, place.column - 1, lineEnd - lineBegin);
}
