#pragma once

class QMdiArea;

// Arranging the child windows of a frame.
namespace WindowArrange {

enum Mode { Cascade = 0, TileHorizontal = 1, ArrangeIcons = 3 };

void Arrange(QMdiArea *area, int mode);

// Stacks the windows that are not minimised one above the other, each the full width.
void tileHorizontally(QMdiArea *area);

// Lines up the minimised windows along the bottom edge, left to right, in rows upward.
void arrangeIcons(QMdiArea *area);

} // namespace WindowArrange
