#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <functional>

class QMainWindow;
class QMenuBar;

// Menus as the program's windows build them: captions with "&" for the access key, "-" for a
// separator, optional shortcuts. Each window owns its own top-level menus; the frame's one menu
// bar shows those of the active document window or the frame's own.
namespace Menus {

// A top-level menu owned by `owner`.
QMenu *addMenu(QList<QMenu *> &bar, QWidget *owner, const QString &caption);

// An item of `menu`; a caption of "-" makes a separator.
QAction *addItem(QMenu *menu, const QString &caption, const QKeySequence &shortcut = {});

// Escapes "&" so that a name is shown as it is, with no access key.
QString literalCaption(const QString &text);

// Runs `handler` whenever `menu` is about to drop down: the top-level menu's click.
template<typename Handler> void onClick(QMenu *menu, QObject *context, Handler handler)
{
    QObject::connect(menu, &QMenu::aboutToShow, context, handler);
}

// Checks `current` alone among `items` (which may hold nullptr for none). The others are made
// uncheckable: styles draw an empty box beside an unchecked checkable item.
void checkOnly(const QList<QAction *> &items, QAction *current);

// Makes `menu` list at its end the open child windows of the workspace that `window` sits in,
// the active one checked; choosing one activates it, restored when it is an icon.
void listWindowsAtEnd(QMenu *menu, QWidget *window);

// Makes the shortcuts of `items` do nothing while `held()` is true; `owner` keeps the hold.
void holdShortcuts(const QList<QAction *> &items, QObject *owner, std::function<bool()> held);

} // namespace Menus

// Keeps one menu bar and changes which menus it shows. QMainWindow::setMenuBar() would delete the
// old bar, so the bar stays and only its top-level actions change. Menus that are not shown take
// no shortcuts.
class MenuBarHost
{
public:
    explicit MenuBarHost(QMainWindow *window);

    void show(const QList<QMenu *> &menus);
    QList<QMenu *> shown() const;

private:
    QMenuBar *m_bar;
    QList<QPointer<QMenu>> m_shown;
};
