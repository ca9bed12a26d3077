#pragma once

class QMdiArea;

// Arranging the child windows of a frame.
namespace WindowArrange {

// The values are the program's arrangement numbers.
enum Mode { Cascade = 0, TileHorizontal = 1, ArrangeIcons = 3 };

// Cascade: Qt's own staggering. TileHorizontal: the windows that are not minimised stacked one
// above the other, each the full width. ArrangeIcons: the minimised windows lined up along the
// bottom edge, left to right, in rows upward.
void Arrange(QMdiArea *area, Mode mode);

} // namespace WindowArrange
