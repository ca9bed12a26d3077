#pragma once

class QMdiArea;

// Arranging the child windows of a frame. Cascade and Tile line up the minimised windows first
// and arrange the others in the space above them, so no icon is covered.
namespace WindowArrange {

enum Mode { Cascade = 0, TileHorizontal = 1, ArrangeIcons = 3 };

void Arrange(QMdiArea *area, int mode);

// Stacks the windows diagonally from the top-left, a title bar's height apart, each keeping its
// size where the space allows and shrunk to the space left otherwise; the active one on top.
void cascade(QMdiArea *area);

// Stacks the windows that are not minimised one above the other, each the full width.
void tileHorizontally(QMdiArea *area);

// Lines up the minimised windows along the bottom edge, left to right, in rows upward.
void arrangeIcons(QMdiArea *area);

} // namespace WindowArrange
