#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class QTextBlock;
class QTextBlockFormat;
class QTextDocument;

// Very long lines are held in pieces: laying out and editing a line of megabytes in one block is
// far too slow, so a line longer than MaxBlockLength is held in several blocks joined by
// display-only breaks. Those breaks are no part of the text.
namespace LinePieces {

constexpr int MaxBlockLength = 1024;

// Where to cut a long line after `from`: after a space in the second half of the piece when
// there is one, never inside a surrogate pair.
qsizetype pieceEnd(QStringView line, qsizetype from);

bool hasLongLine(QStringView text);

// The format of a block whose preceding break is display-only.
QTextBlockFormat displayBreakFormat();

// Whether the break before `block` is display-only (inside one long line).
bool startsInsideLine(const QTextBlock &block);

// A text with its long lines cut: a line feed between pieces, and the numbers of the blocks whose
// breaks are display-only once the text is in a document.
struct Cut
{
    QString shown;
    QList<int> pieceBlocks;
};
Cut cut(const QString &text);

// Marks the breaks before the given blocks (in order) display-only, as no edit to undo.
void markDisplayBreaks(QTextDocument *document, const QList<int> &blockNumbers);

} // namespace LinePieces

// Converts positions between a text and the document that holds it, whose display breaks count
// one position each. The sorted breaks are found again after each change of the document.
class PieceIndex
{
public:
    explicit PieceIndex(const QTextDocument *document);

    // Whether some line may be in pieces; while none is, positions convert at no cost.
    bool hasDisplayBreaks() const { return m_hasDisplayBreaks; }
    void setHasDisplayBreaks(bool has) { m_hasDisplayBreaks = has; }
    // Called on every change of the document, with what changed. An edit inside one block only
    // moves the breaks after it; anything else finds them again when they are next needed.
    void documentChanged(int position, int removed, int added);

    int toText(int documentPosition) const;
    // A position on a display break maps to the start of the piece after it.
    int toDocument(int textPosition) const;

private:
    // The document positions of the display breaks, in order.
    const QList<int> &displayBreaks() const;

    const QTextDocument *m_document;
    bool m_hasDisplayBreaks = false;
    mutable QList<int> m_breaks;
    mutable bool m_known = false;
    // The document's block count when the breaks were last right.
    mutable int m_blockCount = 0;
};
