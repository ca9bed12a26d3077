#pragma once

#include <QTextFormat>

// The format properties this program sets on the text box's blocks and on a few characters. They
// live in formats because the document keeps those through edits, undo and redo, unlike a block's
// user state.
// Every such property has its id here, so no two of them can share one.
namespace BlockProperty {

enum : int {
    // The break before the block is display-only: the block continues a long line.
    DisplayBreak = QTextFormat::UserProperty + 1,
    // The kind of the line break the block's line was read with, where it is not the kind the
    // user types. Also set in the character format of a joiner that stands for such a break
    // (see JoinedLines.h).
    BreakKind,
    // Set in a character format: the line separator is part of the text, not a joiner of lines
    // (see JoinedLines.h).
    OwnLineSeparator,
};

} // namespace BlockProperty
