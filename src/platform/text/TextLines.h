#pragma once

class QTextBlock;
class TextBox;

// Lines as the file has them: a long line shown in several pieces (LinePieces) is one line, and
// a block of joined lines (JoinedLines) holds several.
// Lines and columns count from 1; a column counts characters of the text, a tab as one and a
// character outside the Basic Multilingual Plane (an emoji, a pair of UTF-16 units) as one.
namespace TextLines {

struct Place
{
    int line = 1;
    int column = 1;
};

int lineCount(const TextBox *box);

// The line that the start of `block` of the box's document is on.
int lineOf(const TextBox *box, const QTextBlock &block);

// Where the caret is.
Place caretPlace(const TextBox *box);

// The text position of a place, its column kept within the line, or -1 when the text has no such
// line.
int textPositionOf(const TextBox *box, Place place);

} // namespace TextLines
