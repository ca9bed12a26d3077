#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class QTextCharFormat;
class QTextDocument;

// A big text holds many short lines in each block, joined by line separators (U+2028) that stand
// for line breaks: Qt's document takes in a block per line far more slowly (seconds for 100 MB)
// than a character. A joiner is one character in the document as the line feed it stands for is
// one in the text, so positions stay the same, and Qt lays it out as the end of a line.
// A line separator that is part of the text carries a character format of its own there.
namespace JoinedLines {

// Texts of more characters than this join their lines. Below it a block per line costs little;
// above it the blocks' memory adds up: fifty files of 2 MB took 550 MiB with a block per line
// and take 273 MiB joined, and 1 MB comes in in 11 ms instead of 26.
constexpr qsizetype JoinAbove = qsizetype(256) << 10;
// Tests lower the size, to try joined lines on small texts.
void setJoinAbove(qsizetype characters);
// A block takes in lines while it holds fewer lines and characters than these.
constexpr int MostLines = 32;
constexpr int MostCharacters = 2048;

// Whether a text given to the text box joins its lines.
bool joins(QStringView text);
// The same of a text of `length` characters, told whether it holds a line separator.
bool joins(qsizetype length, bool holdsLineSeparator);

// `lines` with most of its line feeds turned into joiners, so that each run of them takes one
// block.
QString joined(QStringView lines);

// The format of a line separator that is part of the text, given the format it would have.
QTextCharFormat ownSeparatorFormat(QTextCharFormat format);

} // namespace JoinedLines

// The document positions of the joiners in a document, kept sorted through each of its changes,
// each with its mark: a joiner standing for a line break of a kind of its own carries that kind
// in its character format (BlockProperty::BreakKind), as a block does in its block format. The
// document keeps a character's format through edits, undo and redo.
class JoinerIndex
{
public:
    explicit JoinerIndex(const QTextDocument *document);

    // While off, the document has no joiners and the index costs nothing.
    bool isOn() const { return m_on; }
    void setOn(bool on);

    // Called on every change of the document, with what changed.
    void documentChanged(int position, int removed, int added);
    // The next change puts `text` in at `position`, at the end of the document: its joiners are
    // found in it, not read back from the document. None of them carries a mark.
    void expect(int position, const QString &text);
    // The same for a change of `length` characters at `position` whose joiners lie at
    // `positions` with `marks`.
    void expect(int position, int length, QList<int> positions, QList<qint8> marks);

    // How many joiners lie before a document position.
    int before(int documentPosition) const;
    int count() const { return int(m_positions.size()); }
    // The document position of the joiner of index `i` (from 0), in order.
    int at(int i) const { return m_positions.at(i); }
    // The mark of the joiner of index `i`, or NoMark.
    static constexpr qint8 NoMark = -1;
    int markAt(int i) const { return m_marks.at(i); }
    bool hasMarks() const;

private:
    struct Found
    {
        QList<int> positions;
        QList<qint8> marks;
    };
    // The joiners among the characters from `from` up to `to`, in order.
    Found joinersIn(int from, int to) const;

    const QTextDocument *m_document;
    bool m_on = false;
    QList<int> m_positions;
    QList<qint8> m_marks;
    int m_expectedAt = -1;
    int m_expectedLength = 0;
    Found m_expected;
};
