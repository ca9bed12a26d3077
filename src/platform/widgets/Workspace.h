#pragma once

#include <QRect>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The frame's area for its child windows, as users of MDI programs know it: scroll bars when a
// window sticks out, each new window one step down and right of the last, closing or minimising
// a window activates the one used before it, and Ctrl+F6 / Ctrl+Shift+F6 and Ctrl+PgDn /
// Ctrl+PgUp go round the windows, restoring an icon they come to (Ctrl+Tab goes back through
// them in the order they were used).
namespace Workspace {

void setUp(QMdiArea *area);

// Adds `widget` in a child window whose client area keeps the widget's size, one step below and
// right of the last window added, or at the top-left when it would leave the workspace there.
QMdiSubWindow *addChildWindow(QMdiArea *area, QWidget *widget);

// Makes `window` the active one, restored first when it is an icon: the typing goes to it.
void activate(QMdiArea *area, QMdiSubWindow *window);

// Where a window added by addChildWindow is, or was before it was minimised or maximised.
QRect normalPlace(const QMdiSubWindow *window);

// How far new and cascaded windows step from the one before: a title bar's height.
int staggerStep(const QMdiSubWindow *window);

// Tabbed: the child windows as the tabs of one bar along the top of the workspace, the chosen one
// filling it, as tabbed editors show their documents; a tab's close button closes its window
// through the window's close request, and tabs can be dragged into another order. Otherwise the
// child windows as they were before.
void setTabbed(QMdiArea *area, bool tabbed);
bool isTabbed(const QMdiArea *area);

} // namespace Workspace
