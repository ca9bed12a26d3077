#include "platform/widgets/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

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

bool isNormal(const QMdiSubWindow *window)
{
    return !(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
}

void followNormalPlace(QMdiSubWindow *window)
{
    if (isNormal(window))
        window->setProperty(NormalPlace, window->geometry());
}

// Whether `point` of a minimised window lies on its caption, away from its buttons and its icon.
bool onCaption(const QMdiSubWindow *window, const QPoint &point)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.rect = QRect(0, 0, window->width(),
        window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window));
    option.titleBarFlags = window->windowFlags();
    option.titleBarState = int(window->windowState());
    option.subControls = QStyle::SC_All;
    return option.rect.contains(point)
        && window->style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, point, window)
        == QStyle::SC_TitleBarLabel;
}

// What each child window needs beyond Qt's: its place followed, and, minimised, a drag by its
// caption, as MDI users move their icons (Qt holds a minimised window still).
class ChildWindowFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QMdiSubWindow *>(watched);
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            followNormalPlace(window);
            return false;
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressed = mouse->button() == Qt::LeftButton && window->isMinimized()
                && onCaption(window, mouse->position().toPoint());
            m_dragging = false;
            m_pressedAt = mouse->globalPosition().toPoint();
            m_startedAt = window->pos();
            return false;
        }
        case QEvent::MouseMove: {
            if (!m_pressed || !window->isMinimized())
                return false;
            const QPoint moved = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            m_dragging = m_dragging
                || (moved - m_pressedAt).manhattanLength() >= QApplication::startDragDistance();
            if (m_dragging)
                window->move(withinView(window, m_startedAt + moved - m_pressedAt));
            return m_dragging;
        }
        case QEvent::MouseButtonRelease: {
            const bool dragged = m_pressed && m_dragging;
            m_pressed = m_dragging = false;
            return dragged;
        }
        default:
            return false;
        }
    }

private:
    static QPoint withinView(const QMdiSubWindow *window, const QPoint &place)
    {
        const QMdiArea *area = window->mdiArea();
        if (!area)
            return place;
        const QSize view = area->viewport()->size();
        return {qBound(0, place.x(), qMax(0, view.width() - window->width())),
            qBound(0, place.y(), qMax(0, view.height() - window->height()))};
    }

    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressedAt;
    QPoint m_startedAt;
};

// When a scroll bar appears the view shrinks under the icons along its bottom, and Qt lines
// them up again below the windows there: they move up (or left) into the view as far as the bar
// takes, and on top of the windows that would cover them.
class IconsInView : public QObject
{
public:
    explicit IconsInView(QMdiArea *area)
        : QObject(area)
        , m_area(area)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the workspace's own handling, which may line the icons up.
        if (event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, &IconsInView::keepInView);
        return false;
    }

private:
    void keepInView()
    {
        const QSize view = m_area->viewport()->size();
        const QList<QMdiSubWindow *> windows = m_area->subWindowList();
        // A maximised window covers the whole view, icons too, as Qt keeps them.
        const bool maximised
            = std::any_of(windows.cbegin(), windows.cend(), [](const QMdiSubWindow *window) {
                  return window->isVisible() && window->isMaximized();
              });
        for (QMdiSubWindow *window : windows) {
            if (!window->isVisible() || !window->isMinimized())
                continue;
            const QPoint place(qMax(0, qMin(window->x(), view.width() - window->width())),
                qMax(0, qMin(window->y(), view.height() - window->height())));
            if (place != window->pos())
                window->move(place);
            if (!maximised)
                window->raise();
        }
    }

    QMdiArea *m_area;
};

} // namespace

void Workspace::setUp(QMdiArea *area)
{
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    area->viewport()->installEventFilter(new IconsInView(area));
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
    followNormalPlace(window);
    window->installEventFilter(new ChildWindowFilter(window));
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
    const QVariant followed = window->property(NormalPlace);
    return isNormal(window) || !followed.isValid() ? window->geometry() : followed.toRect();
}
