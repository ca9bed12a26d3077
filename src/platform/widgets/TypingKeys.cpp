#include "platform/widgets/TypingKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Whether `event` would type its text with Alt held.
bool typesWithAlt(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!(modifiers & Qt::AltModifier))
        return false;
#ifdef Q_OS_WIN
    // AltGr comes as Ctrl+Alt, and Alt with keypad digits makes a character of its code.
    if (modifiers & (Qt::ControlModifier | Qt::KeypadModifier))
        return false;
#endif
    // Keys without text (arrows, Alt+Backspace) are commands, not typing.
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// Eats such keys on their way to a widget that takes typed text.
class AltTypingFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->testAttribute(Qt::WA_InputMethodEnabled)
            && typesWithAlt(static_cast<QKeyEvent *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TypingKeys::keepAltFromTyping()
{
#ifndef Q_OS_MACOS
    // Option with a letter is how a Mac types many characters; elsewhere Alt is for commands.
    static QPointer<AltTypingFilter> filter;
    if (filter || !qApp)
        return;
    filter = new AltTypingFilter(qApp);
    qApp->installEventFilter(filter);
#endif
}
