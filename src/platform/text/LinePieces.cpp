/*
 * Cuts very long lines into blocks and converts positions between the text and the document that
 * holds the pieces. cut() builds the text to show and lists the blocks that continue a line;
 * markDisplayBreaks() marks those blocks once that text is in the document. PieceIndex later finds
 * the marked blocks, caches the positions of their breaks, and uses them to convert. Its cache
 * stays valid only if documentChanged() hears of every change.
 */
#include "platform/text/LinePieces.h"

#include "platform/text/BlockProperties.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

qsizetype LinePieces::pieceEnd(QStringView line, qsizetype from)
{
    qsizetype end = from + MaxBlockLength;
    if (end >= line.size())
        return line.size();
    const qsizetype half = MaxBlockLength / 2;
    // For a piece from 0, the range 512 to 1023 is searched. A last space at 800 is found at 288,
    // so the piece ends at 801 and keeps the space.
    const qsizetype space = line.mid(from + half, end - from - half).lastIndexOf(QLatin1Char(' '));
    if (space >= 0)
        return from + half + space + 1;
    if (line.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

bool LinePieces::hasLongLine(QStringView text)
{
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        // A line of exactly MaxBlockLength is not long, which agrees with pieceEnd() leaving it
        // whole.
        if (end - from > MaxBlockLength)
            return true;
        from = end + 1;
    }
    return false;
}

QTextBlockFormat LinePieces::displayBreakFormat()
{
    QTextBlockFormat format;
    format.setProperty(BlockProperty::DisplayBreak, true);
    return format;
}

bool LinePieces::startsInsideLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(BlockProperty::DisplayBreak);
}

LinePieces::Cut LinePieces::cut(const QString &text)
{
    Cut result;
    // Each cut lies more than half of MaxBlockLength after the one before, which bounds the number
    // of added line feeds.
    result.shown.reserve(text.size() + text.size() / (MaxBlockLength / 2) + 1);
    int blockNumber = 0;
    bool firstLine = true;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (!firstLine) {
            result.shown += QLatin1Char('\n');
            ++blockNumber;
        }
        firstLine = false;
        for (qsizetype from = 0;;) {
            const qsizetype end = pieceEnd(line, from);
            result.shown += line.mid(from, end - from);
            if (end >= line.size())
                break;
            result.shown += QLatin1Char('\n');
            // A short line followed by one of 2500 characters without spaces gives blocks 0 to 3,
            // of which 2 and 3 are listed.
            result.pieceBlocks << ++blockNumber;
            from = end;
        }
    }
    return result;
}

void LinePieces::markDisplayBreaks(QTextDocument *document, const QList<int> &blockNumbers)
{
    const bool undo = document->isUndoRedoEnabled();
    // Turning undo off also clears the undo stack, so edits made before this call can no longer be
    // undone.
    document->setUndoRedoEnabled(false);
    QTextBlock block = document->begin();
    int number = 0;
    for (int wanted : blockNumbers) {
        // The walk only goes forward, so the numbers must ascend.
        while (number < wanted) {
            block = block.next();
            ++number;
        }
        // This replaces the block's whole format, so other properties set on it earlier are lost.
        QTextCursor(block).setBlockFormat(displayBreakFormat());
    }
    document->setUndoRedoEnabled(undo);
}

PieceIndex::PieceIndex(const QTextDocument *document)
    : m_document(document)
{ }

void PieceIndex::documentChanged(int position, int removed, int added)
{
    if (!m_known)
        return;
    // Typing into a line of megabytes must not walk its thousands of pieces at every key: an edit
    // that leaves every block break where it was (the same number of blocks, none among what came
    // in, so none among what went) only moves the breaks after it.
    // A change that names no characters (a format) may have made or unmade a display break.
    bool sameBlocks = m_document->blockCount() == m_blockCount && (removed != 0 || added != 0);
    // An equal block count is not enough: a change may remove one break and bring in another.
    for (int at = position; sameBlocks && at < position + added; ++at)
        sameBlocks = m_document->characterAt(at) != QChar::ParagraphSeparator;
    if (!sameBlocks) {
        m_known = false;
        return;
    }
    const int moved = added - removed;
    if (moved == 0)
        return;
    // With breaks at 1024 and 2049, one character typed at 1030 moves only the second, to 2050.
    for (int &at : m_breaks) {
        if (at >= position)
            at += moved;
    }
}

const QList<int> &PieceIndex::displayBreaks() const
{
    if (!m_known) {
        m_breaks.clear();
        // Starts at the second block, as no break stands before the first. The break is the
        // character just before the block.
        for (QTextBlock block = m_document->begin().next(); block.isValid(); block = block.next()) {
            if (LinePieces::startsInsideLine(block))
                m_breaks << block.position() - 1;
        }
        m_blockCount = m_document->blockCount();
        m_known = true;
    }
    return m_breaks;
}

int PieceIndex::toText(int documentPosition) const
{
    if (!m_hasDisplayBreaks)
        return documentPosition;
    const QList<int> &breaks = displayBreaks();
    // Only breaks strictly before the position are subtracted. With breaks at 1024 and 2049,
    // document positions 1024 and 1025 both give text position 1024.
    const auto before = std::lower_bound(breaks.begin(), breaks.end(), documentPosition);
    return documentPosition - int(before - breaks.begin());
}

int PieceIndex::toDocument(int textPosition) const
{
    if (!m_hasDisplayBreaks)
        return textPosition;
    // The i-th display break stands at text position breaks[i] - i.
    const QList<int> &breaks = displayBreaks();
    // Finds how many breaks stand at or before the text position; breaks[i] - i never falls, so
    // halving works. With breaks at 1024 and 2049, text position 1023 stays, 1024 becomes 1025 and
    // 2048 becomes 2050.
    qsizetype low = 0, high = breaks.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (breaks.at(middle) - middle <= textPosition)
            low = middle + 1;
        else
            high = middle;
    }
    return textPosition + int(low);
}
