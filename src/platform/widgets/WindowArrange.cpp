#include "platform/widgets/WindowArrange.h"

#include "platform/widgets/Workspace.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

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

// What a tiled window was before Tile, and what Tile made it, for Cascade to give back.
const char *const SizeBeforeTile = "sizeBeforeTile";
const char *const TiledGeometry = "tiledGeometry";

// The whole workspace, as it is once every window fits and the scroll bars have gone.
QRect workspaceRect(QMdiArea *area)
{
    return {QPoint(0, 0), area->maximumViewportSize()};
}

// The workspace left beside the scroll bars that the windows still need: icons lined up along
// the bottom must stay above the horizontal bar and left of the vertical one.
QRect spaceBesideScrollBars(QMdiArea *area)
{
    QRect used;
    const QList<QMdiSubWindow *> windows = windowsWhere(area, false);
    for (const QMdiSubWindow *window : windows)
        used |= window->geometry();
    QSize space = area->maximumViewportSize();
    const int barHeight = area->horizontalScrollBar()->sizeHint().height();
    const int barWidth = area->verticalScrollBar()->sizeHint().width();
    bool across = false;
    bool down = false;
    // One bar takes room from the other direction, which can call for the other bar.
    for (int pass = 0; pass < 2; ++pass) {
        const QRect view(QPoint(0, 0), space - QSize(down ? barWidth : 0, across ? barHeight : 0));
        across = !used.isNull() && (used.left() < view.left() || used.right() > view.right());
        down = !used.isNull() && (used.top() < view.top() || used.bottom() > view.bottom());
    }
    return {QPoint(0, 0), space - QSize(down ? barWidth : 0, across ? barHeight : 0)};
}

// Lines up the minimised windows along the bottom of `space`, left to right, in rows upward.
void arrangeIcons(QMdiArea *area, const QRect &space)
{
    const QList<QMdiSubWindow *> icons = windowsWhere(area, true);
    int x = 0;
    int y = space.height();
    int rowHeight = 0;
    for (QMdiSubWindow *icon : icons) {
        const QSize size = icon->size();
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

// The workspace above the lined-up minimised windows. The windows arranged in it fit, so the
// scroll bars go and the icons take the whole workspace.
QRect spaceAboveIcons(QMdiArea *area)
{
    QRect space = workspaceRect(area);
    arrangeIcons(area, space);
    const QList<QMdiSubWindow *> icons = windowsWhere(area, true);
    for (const QMdiSubWindow *icon : icons)
        space.setBottom(qMin(space.bottom(), icon->geometry().top() - 1));
    return space;
}

// A window still as Tile left it goes back to its size before, not a strip; one the user has
// sized since keeps its own.
QSize sizeToCascade(const QMdiSubWindow *window)
{
    const QVariant before = window->property(SizeBeforeTile);
    if (before.isValid() && window->property(TiledGeometry).toRect() == window->geometry())
        return before.toSize();
    return window->size();
}

void cascade(QMdiArea *area)
{
    QList<QMdiSubWindow *> windows;
    // Bottom first, so the active window ends on top.
    const QList<QMdiSubWindow *> stacked = area->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow *window : stacked) {
        if (window->isVisible() && !window->isMinimized())
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    const QRect space = spaceAboveIcons(area);
    const int step = Workspace::staggerStep(windows.first());
    QPoint offset(0, 0);
    for (QMdiSubWindow *window : std::as_const(windows)) {
        // Past the middle of the space a window would be too small to use: start again.
        if (offset.x() > space.width() / 2 || offset.y() > space.height() / 2)
            offset = QPoint(0, 0);
        if (window->isMaximized())
            window->showNormal();
        const QSize room = space.size() - QSize(offset.x(), offset.y());
        window->setGeometry(QRect(space.topLeft() + offset, sizeToCascade(window).boundedTo(room)));
        window->raise();
        offset += QPoint(step, step);
    }
}

void tileHorizontally(QMdiArea *area)
{
    const QList<QMdiSubWindow *> windows = windowsWhere(area, false);
    if (windows.isEmpty())
        return;
    const QRect space = spaceAboveIcons(area);
    const int count = int(windows.size());
    const int height = qMax(1, space.height() / count);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows.at(i);
        if (window->isMaximized())
            window->showNormal();
        // Tiling again keeps the size from before the first Tile.
        if (window->property(TiledGeometry).toRect() != window->geometry())
            window->setProperty(SizeBeforeTile, window->size());
        // The last window takes what the division left over.
        const int h = i == count - 1 ? space.height() - height * i : height;
        window->setGeometry(space.left(), space.top() + height * i, space.width(), h);
        window->setProperty(TiledGeometry, window->geometry());
    }
}

} // namespace

void WindowArrange::Arrange(QMdiArea *area, Mode mode)
{
    switch (mode) {
    case Cascade:
        cascade(area);
        break;
    case TileHorizontal:
        tileHorizontally(area);
        break;
    case ArrangeIcons:
        arrangeIcons(area, spaceBesideScrollBars(area));
        break;
    }
    // The workspace updates its scroll bars on a posted event: the windows now fit, so the bars
    // go at once rather than after a frame showing them.
    QCoreApplication::sendPostedEvents(area->viewport());
}
