/*
 * Lays out the visible child windows of an MDI area in one of three ways. Cascading is left to Qt,
 * while the other two modes take their windows from one filter, split by minimised state. The
 * filter keeps creation order, so the result doesn't depend on which window is active.
 */
#include "platform/WindowArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

QList<QMdiSubWindow *> windowsWhere(QMdiArea *area, bool minimised)
{
    QList<QMdiSubWindow *> result;
    const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *window : windows) {
        if (window->isVisible() && window->isMinimized() == minimised)
            result.append(window);
    }
    return result;
}

void tileHorizontally(QMdiArea *area)
{
    const QList<QMdiSubWindow *> windows = windowsWhere(area, false);
    // Without this return the division below would be by zero.
    if (windows.isEmpty())
        return;
    const QRect space = area->viewport()->rect();
    const int count = int(windows.size());
    // Whole pixels: a height of 100 for 3 windows gives 33, 33 and, for the last, 100 - 66 = 34.
    const int height = qMax(1, space.height() / count);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows.at(i);
        if (window->isMaximized())
            window->showNormal();
        // The last window takes what the division left over.
        const int h = i == count - 1 ? space.height() - height * i : height;
        window->setGeometry(0, height * i, space.width(), h);
    }
}

void arrangeIcons(QMdiArea *area)
{
    const QList<QMdiSubWindow *> icons = windowsWhere(area, true);
    const QRect space = area->viewport()->rect();
    int x = 0;
    // Bottom edge of the current row; icons of different heights line up on it.
    int y = space.height();
    int rowHeight = 0;
    for (QMdiSubWindow *icon : icons) {
        const QSize size = icon->size();
        // In a width of 400, a third icon of 160 would end at 480, so it starts the next row up.
        // An icon wider than the space stays where it is when first in its row.
        if (x > 0 && x + size.width() > space.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = qMax(rowHeight, size.height());
        icon->move(x, y - size.height());
        x += size.width();
    }
}

} // namespace

void WindowArrange::Arrange(QMdiArea *area, Mode mode)
{
    switch (mode) {
    case Cascade:
        area->cascadeSubWindows();
        break;
    case TileHorizontal:
        tileHorizontally(area);
        break;
    case ArrangeIcons:
        arrangeIcons(area);
        break;
    }
}
