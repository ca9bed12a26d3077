/*
 * Keeps a dialog from staying minimised: an event filter on it notices the minimised state and,
 * from the event loop, restores and activates the window.
 */
#include "platform/widgets/FixedDialog.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class MinimiseRefusal : public QObject
{
public:
    explicit MinimiseRefusal(QWidget *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && m_dialog->isMinimized()) {
            // Once the window manager has finished minimising it.
            QTimer::singleShot(0, this, [dialog = QPointer<QWidget>(m_dialog)] {
                // Several state changes may each queue a call; the later ones find the dialog
                // restored.
                if (!dialog || !dialog->isMinimized())
                    return;
                // Clears this one flag, so a maximised dialog comes back maximised.
                dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
                dialog->show();
                dialog->raise();
                dialog->activateWindow();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_dialog;
};

} // namespace

void FixedDialog::refuseMinimising(QWidget *dialog)
{
    // The dialog owns the filter as its parent and deletes it.
    dialog->installEventFilter(new MinimiseRefusal(dialog));
}
