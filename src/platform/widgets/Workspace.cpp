#include "platform/widgets/Workspace.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QStyleOption>

namespace {

// Whether a window of `size` placed `offset` into a workspace of `space` (one dimension) leaves
// it. One bigger than the workspace sticks out anyway; it may step down to the workspace's middle.
bool leaves(int offset, int size, int space)
{
    return size <= space ? offset + size > space : offset > space / 2;
}

QPoint nextPosition(const QMdiArea *area, const QMdiSubWindow *window)
{
    const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    const qsizetype before = windows.indexOf(window) - 1;
    if (before < 0)
        return {0, 0};
    const int step = Workspace::staggerStep(window);
    const QPoint next = windows.at(before)->pos() + QPoint(step, step);
    const QSize space = area->maximumViewportSize();
    if (leaves(next.x(), window->width(), space.width())
        || leaves(next.y(), window->height(), space.height()))
        return {0, 0};
    return next;
}

// The program's own menus carry the keys that close a child window (Ctrl+F4, Ctrl+W), whatever
// the platform's standard; the same keys on the window's Close item would make them ambiguous.
void leaveCloseKeysToMenus(QMdiSubWindow *window)
{
    const QList<QKeySequence> standard = QKeySequence::keyBindings(QKeySequence::Close);
    if (!window->systemMenu() || standard.isEmpty())
        return;
    const QList<QAction *> items = window->systemMenu()->actions();
    for (QAction *item : items) {
        if (item->shortcuts() == standard)
            item->setShortcuts({});
    }
}

} // namespace

void Workspace::setUp(QMdiArea *area)
{
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
}

QMdiSubWindow *Workspace::addChildWindow(QMdiArea *area, QWidget *widget)
{
    const QSize client = widget->size();
    QMdiSubWindow *window = area->addSubWindow(widget);
    // The size given is the client area; the child window adds its own title bar and border.
    window->resize(client.grownBy(window->contentsMargins()));
    window->move(nextPosition(area, window));
    leaveCloseKeysToMenus(window);
    return window;
}

int Workspace::staggerStep(const QMdiSubWindow *window)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
}
