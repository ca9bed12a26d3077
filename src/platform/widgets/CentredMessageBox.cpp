#include "platform/widgets/CentredMessageBox.h"

#include "platform/widgets/FixedDialog.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

namespace {

QWidget *ownerWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && qobject_cast<QMainWindow *>(window))
            return window;
    }
    return nullptr;
}

} // namespace

CentredMessageBox::CentredMessageBox()
    : QMessageBox(ownerWindow())
{
    FixedDialog::refuseMinimising(this);
}

void CentredMessageBox::showEvent(QShowEvent *event)
{
    // The box takes its final size here, before it goes on the screen.
    QMessageBox::showEvent(event);
    centreOverOwner();
}

void CentredMessageBox::centreOverOwner()
{
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    // The box is not framed yet, so its frame is taken to be like its owner's, and the box is
    // placed by its inside: a position given for the frame of a window not yet framed is taken
    // for its inside by some window managers.
    const QRect ownerOuter = owner->frameGeometry();
    const QRect ownerInside = owner->geometry();
    const QMargins frame(ownerInside.left() - ownerOuter.left(),
        ownerInside.top() - ownerOuter.top(), ownerOuter.right() - ownerInside.right(),
        ownerOuter.bottom() - ownerInside.bottom());
    QRect placed(QPoint(), size().grownBy(frame));
    placed.moveCenter(ownerOuter.center());
    if (const QScreen *screen = owner->screen()) {
        const QRect available = screen->availableGeometry();
        placed.moveLeft(
            qBound(available.left(), placed.left(), available.right() + 1 - placed.width()));
        placed.moveTop(
            qBound(available.top(), placed.top(), available.bottom() + 1 - placed.height()));
    }
    setGeometry(placed.marginsRemoved(frame));
}
