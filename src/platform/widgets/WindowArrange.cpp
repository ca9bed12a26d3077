#include "platform/widgets/WindowArrange.h"

#include "platform/widgets/Workspace.h"

#include <QCoreApplication>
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

// The whole workspace, as it is once every window fits and the scroll bars have gone.
QRect workspaceRect(QMdiArea *area)
{
    return {QPoint(0, 0), area->maximumViewportSize()};
}

void arrangeIcons(QMdiArea *area)
{
    const QList<QMdiSubWindow *> icons = windowsWhere(area, true);
    const QRect space = workspaceRect(area);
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

// The workspace above the lined-up minimised windows.
QRect spaceAboveIcons(QMdiArea *area)
{
    arrangeIcons(area);
    QRect space = workspaceRect(area);
    const QList<QMdiSubWindow *> icons = windowsWhere(area, true);
    for (const QMdiSubWindow *icon : icons)
        space.setBottom(qMin(space.bottom(), icon->geometry().top() - 1));
    return space;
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
        window->setGeometry(QRect(space.topLeft() + offset, window->size().boundedTo(room)));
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
        // The last window takes what the division left over.
        const int h = i == count - 1 ? space.height() - height * i : height;
        window->setGeometry(space.left(), space.top() + height * i, space.width(), h);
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
        arrangeIcons(area);
        break;
    }
    // The workspace updates its scroll bars on a posted event: the windows now fit, so the bars
    // go at once rather than after a frame showing them.
    QCoreApplication::sendPostedEvents(area->viewport());
}
