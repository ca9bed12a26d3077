#pragma once

class QMdiArea;

// Arranging the child windows of a frame.
namespace WindowArrange {

// The values are the program's arrangement numbers.
enum Mode { Cascade = 0, TileHorizontal = 1, ArrangeIcons = 3 };

// Cascade: the windows stacked diagonally from the top-left, a title bar's height apart, each
// keeping its size where the space allows and shrunk to the space left otherwise, the active one
// on top; a window still as Tile left it gets its size from before Tile back. TileHorizontal: the
// windows that are not minimised stacked one above the other, each the full width. ArrangeIcons:
// the minimised windows lined up along the bottom edge, left to right, in rows upward, above and
// beside the scroll bars that the other windows still need. Cascade and Tile line up the
// minimised windows first and arrange the others in the space above them, so no icon is covered.
void Arrange(QMdiArea *area, Mode mode);

} // namespace WindowArrange
