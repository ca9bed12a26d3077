/*
 * Makes chosen image controls appear to assistive technology as buttons that can be pressed.
 * describe() marks a control with a property, and the factory it installs answers only for
 * controls so marked.
 */
#include "toolbar/PictureButtonAccess.h"

#include "platform/widgets/ImageControl.h"

#include <QAccessibleWidget>

namespace {

const char *const PictureButton = "pictureButton";

// A picture button as assistive technology sees it: a button whose press action clicks it.
class PictureButtonAccessible : public QAccessibleWidget
{
public:
    explicit PictureButtonAccessible(ImageControl *button)
        : QAccessibleWidget(button, QAccessible::Button)
    { }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &name) override
    {
        // Emitting the control's own signal runs whatever is connected to Click; a disabled button
        // ignores the action.
        if (name == pressAction() && widget()->isEnabled())
            emit static_cast<ImageControl *>(widget())->Click();
    }
};

QAccessibleInterface *pictureButtonFactory(const QString &className, QObject *object)
{
    // Qt asks the factory about other objects too; nullptr leaves them, and unmarked image
    // controls, to other factories.
    if (className != QLatin1String("ImageControl") || !object->property(PictureButton).toBool())
        return nullptr;
    return new PictureButtonAccessible(static_cast<ImageControl *>(object));
}

} // namespace

void PictureButtonAccess::describe(ImageControl *button, const QString &says)
{
    // A static's initialiser runs once, so later calls install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(pictureButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Marked before naming, since a name change can make Qt request the interface.
    button->setProperty(PictureButton, true);
    button->setToolTip(says);
    button->setAccessibleName(says);
}
