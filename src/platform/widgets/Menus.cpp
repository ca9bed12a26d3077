/*
 * Builds menus and their items, keeps a numbered list of a workspace's child windows at the end of
 * a menu, silences shortcuts on demand and swaps the menus on a main window's bar. The window list
 * is made anew each time its menu is about to open, so nothing has to follow windows as they open,
 * close or change title. Menus made here belong to their owner widget, and MenuBarHost only adds
 * and removes their actions, tracking them through guarded pointers because an owner may delete a
 * menu while it is on the bar.
 */
#include "platform/widgets/Menus.h"

#include "platform/widgets/Workspace.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace {

// Marks the separator and items the list added, so that a rebuild deletes these and leaves the
// menu's own items alone.
const char *const WindowListItem = "windowListItem";

void rebuildWindowList(QMenu *menu, QMdiArea *area)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->property(WindowListItem).toBool()) {
            menu->removeAction(action);
            delete action;
        }
    }
    const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    auto mark = [](QAction *action) { action->setProperty(WindowListItem, true); };
    mark(menu->addSeparator());
    int number = 1;
    QList<QAction *> items;
    QAction *current = nullptr;
    for (QMdiSubWindow *window : windows) {
        // A ninth window titled "R&D" gets "&9 R&&D", with 9 as its access key; a tenth gets "10
        // R&&D" and no key, since an access key is a single character.
        QString caption = Menus::literalCaption(window->windowTitle());
        if (number < 10)
            caption = QStringLiteral("&%1 %2").arg(number).arg(caption);
        else
            caption = QStringLiteral("%1 %2").arg(number).arg(caption);
        QAction *item = menu->addAction(caption);
        mark(item);
        items.append(item);
        if (window == area->currentSubWindow())
            current = item;
        // The guarded pointer covers a window deleted while its item still exists: choosing the
        // item then does nothing.
        QObject::connect(item, &QAction::triggered, area, [area, window = QPointer(window)] {
            if (window)
                Workspace::activate(area, window);
        });
        ++number;
    }
    Menus::checkOnly(items, current);
}

// Eats the shortcut events of the items it watches while they are held.
class ShortcutHold : public QObject
{
public:
    ShortcutHold(QObject *owner, std::function<bool()> held)
        : QObject(owner)
        , m_held(std::move(held))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true stops the event before the action sees it. The condition is asked at each
        // shortcut, so a hold begins and ends without touching the filter.
        if (event->type() == QEvent::Shortcut && m_held())
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_held;
};

// The workspace of the nearest child window that holds `window`, or nullptr.
QMdiArea *workspaceOf(QWidget *window)
{
    // The search starts at the window itself, so a child window passed in finds its own workspace.
    for (QWidget *widget = window; widget; widget = widget->parentWidget()) {
        if (const auto *child = qobject_cast<QMdiSubWindow *>(widget))
            return child->mdiArea();
    }
    return nullptr;
}

} // namespace

QMenu *Menus::addMenu(QList<QMenu *> &bar, QWidget *owner, const QString &caption)
{
    auto *menu = new QMenu(caption, owner);
    // Every separator of the design shows, also one that ends the menu while the items after it
    // are hidden.
    menu->setSeparatorsCollapsible(false);
    bar.append(menu);
    return menu;
}

QAction *Menus::addItem(QMenu *menu, const QString &caption, const QKeySequence &shortcut)
{
    auto *item = new QAction(menu);
    // A separator keeps no text: styles draw a separator's text as a section label.
    if (caption == QLatin1String("-"))
        item->setSeparator(true);
    else
        item->setText(caption);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    menu->addAction(item);
    return item;
}

QString Menus::literalCaption(const QString &text)
{
    QString caption = text;
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    return caption;
}

void Menus::checkOnly(const QList<QAction *> &items, QAction *current)
{
    for (QAction *item : items) {
        item->setCheckable(item == current);
        item->setChecked(item == current);
    }
}

void Menus::listWindowsAtEnd(QMenu *menu, QWidget *window)
{
    // The workspace is looked up at each opening. If none is found, the menu keeps whatever list
    // it had.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, window = QPointer(window)] {
        if (QMdiArea *area = window ? workspaceOf(window) : nullptr)
            rebuildWindowList(menu, area);
    });
}

void Menus::holdShortcuts(const QList<QAction *> &items, QObject *owner, std::function<bool()> held)
{
    auto *hold = new ShortcutHold(owner, std::move(held));
    for (QAction *item : items)
        item->installEventFilter(hold);
}

MenuBarHost::MenuBarHost(QMainWindow *window)
    : m_bar(window->menuBar())
{ }

void MenuBarHost::show(const QList<QMenu *> &menus)
{
    // The same menus in the same order leave the bar untouched.
    if (shown() == menus)
        return;
    for (const QPointer<QMenu> &menu : std::as_const(m_shown)) {
        // Removing the action takes the menu off the bar without deleting it, so it can be shown
        // again later.
        if (menu)
            m_bar->removeAction(menu->menuAction());
    }
    m_shown.clear();
    for (QMenu *menu : menus) {
        m_bar->addMenu(menu);
        m_shown.append(menu);
    }
}

QList<QMenu *> MenuBarHost::shown() const
{
    QList<QMenu *> menus;
    for (const QPointer<QMenu> &menu : m_shown) {
        if (menu)
            menus.append(menu);
    }
    return menus;
}
