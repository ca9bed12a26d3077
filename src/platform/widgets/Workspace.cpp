#include "platform/widgets/Workspace.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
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

// The window `steps` places after `from` in creation order, round the end, icons among them:
// activating one restores it. With none active the first (or, going back, the last) is next; an
// icon alone is next to itself.
QMdiSubWindow *neighbour(const QMdiArea *area, QMdiSubWindow *from, int steps)
{
    QList<QMdiSubWindow *> windows;
    const QList<QMdiSubWindow *> all = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *window : all) {
        if (window == from || window->isVisible())
            windows.append(window);
    }
    if (windows.isEmpty())
        return nullptr;
    const qsizetype at = windows.indexOf(from);
    if (at < 0)
        return steps > 0 ? windows.first() : windows.last();
    if (windows.size() == 1)
        return from->isMinimized() ? from : nullptr;
    return windows.at((at + steps + windows.size()) % windows.size());
}

void addSwitchKey(QMdiArea *area, QKeyCombination key, int steps)
{
    auto *shortcut = new QShortcut(QKeySequence(key), area);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, area, [area, steps] {
        if (QMdiSubWindow *next = neighbour(area, area->activeSubWindow(), steps))
            Workspace::activate(area, next);
    });
}

// A minimised window keeps the activation in Qt, and the keys typed go nowhere: the window used
// before it takes over, as closing one does.
void activateAnotherWhenMinimised(QMdiArea *area, QMdiSubWindow *window)
{
    QObject::connect(window, &QMdiSubWindow::windowStateChanged, area,
        [area, window](Qt::WindowStates before, Qt::WindowStates now) {
            if (!(now & Qt::WindowMinimized) || (before & Qt::WindowMinimized)
                || area->activeSubWindow() != window)
                return;
            const QList<QMdiSubWindow *> used
                = area->subWindowList(QMdiArea::ActivationHistoryOrder);
            for (qsizetype i = used.size() - 1; i >= 0; --i) {
                QMdiSubWindow *other = used.at(i);
                if (other != window && other->isVisible() && !other->isMinimized()) {
                    area->setActiveSubWindow(other);
                    return;
                }
            }
        });
}

// Qt keeps a child window's place from before it was minimised or maximised to itself (a child's
// normalGeometry() is empty), so the place is followed here while the window is in neither state.
const char *const NormalPlace = "normalPlace";

class NormalPlaceFollower : public QObject
{
public:
    using QObject::QObject;

    static void follow(QMdiSubWindow *window)
    {
        if (!(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            window->setProperty(NormalPlace, window->geometry());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            follow(static_cast<QMdiSubWindow *>(watched));
        return false;
    }
};

} // namespace

void Workspace::setUp(QMdiArea *area)
{
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Ctrl+Tab moves through the windows in the order they were used (Qt's own); these keys of
    // other MDI and tabbed editors go round them in the order they were opened.
    addSwitchKey(area, Qt::CTRL | Qt::Key_F6, 1);
    addSwitchKey(area, Qt::CTRL | Qt::SHIFT | Qt::Key_F6, -1);
    addSwitchKey(area, Qt::CTRL | Qt::Key_PageDown, 1);
    addSwitchKey(area, Qt::CTRL | Qt::Key_PageUp, -1);
}

QMdiSubWindow *Workspace::addChildWindow(QMdiArea *area, QWidget *widget)
{
    const QSize client = widget->size();
    QMdiSubWindow *window = area->addSubWindow(widget);
    // The size given is the client area; the child window adds its own title bar and border.
    window->resize(client.grownBy(window->contentsMargins()));
    window->move(nextPosition(area, window));
    NormalPlaceFollower::follow(window);
    window->installEventFilter(new NormalPlaceFollower(window));
    leaveCloseKeysToMenus(window);
    activateAnotherWhenMinimised(area, window);
    return window;
}

void Workspace::setTabbed(QMdiArea *area, bool tabbed)
{
    area->setDocumentMode(true);
    area->setTabsClosable(true);
    area->setTabsMovable(true);
    area->setViewMode(tabbed ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
}

bool Workspace::isTabbed(const QMdiArea *area)
{
    return area->viewMode() == QMdiArea::TabbedView;
}

void Workspace::activate(QMdiArea *area, QMdiSubWindow *window)
{
    if (window->isMinimized())
        window->showNormal();
    area->setActiveSubWindow(window);
    // An icon restored while it was active already is not activated again, which would have
    // given its window the focus.
    if (QWidget *widget = window->widget())
        widget->setFocus();
}

int Workspace::staggerStep(const QMdiSubWindow *window)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
}

QRect Workspace::normalPlace(const QMdiSubWindow *window)
{
    const bool normal = !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    const QVariant followed = window->property(NormalPlace);
    return normal || !followed.isValid() ? window->geometry() : followed.toRect();
}
