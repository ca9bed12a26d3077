#pragma once

#include <QTextFormat>

// The block-format properties this program sets on the text box's blocks. They live in the block
// format because the document keeps it through edits, undo and redo, unlike a block's user state.
// Every such property has its id here, so no two of them can share one.
namespace BlockProperty {

enum : int {
    // The break before the block is display-only: the block continues a long line.
    DisplayBreak = QTextFormat::UserProperty + 1,
    // The kind of the line break the block's line was read with, where it is not the kind the
    // user types.
    BreakKind,
    // Set in a character format: the line separator is part of the text, not a joiner of lines
    // (see JoinedLines.h).
    OwnLineSeparator,
};

} // namespace BlockProperty
