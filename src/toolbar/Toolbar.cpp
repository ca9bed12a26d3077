#include "toolbar/Toolbar.h"

#include "platform/widgets/ImageControl.h"
#include "platform/widgets/Twips.h"
#include "toolbar/PictureButtonAccess.h"
#include "toolbar/ToolbarButton.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

bool EditButtonsHidden = false;

namespace {

struct ButtonDesign
{
    const char *name;
    int left; // twips
    const char *pictures;
    void (*Toolbar::Commands::*command)();
    const char *says; // tooltip and accessible name
};

constexpr ButtonDesign Buttons[] = {
    {"imgFileNewButton", 0, "FileNew", &Toolbar::Commands::fileNew, "New"},
    {"imgFileOpenButton", 360, "FileOpen", &Toolbar::Commands::fileOpen, "Open"},
    {"imgCutButton", 840, "Cut", &Toolbar::Commands::cut, "Cut"},
    {"imgCopyButton", 1200, "Copy", &Toolbar::Commands::copy, "Copy"},
    {"imgPasteButton", 1560, "Paste", &Toolbar::Commands::paste, "Paste"},
};

const char *const EditButtons[] = {"imgCutButton", "imgCopyButton", "imgPasteButton"};

// The hidden picture holders stand side by side to the right of the buttons.
constexpr int FirstHolderLeft = 2040;
constexpr int HolderSpacing = 360;

QImage picture(const char *pictures, const char *ending)
{
    const QString path
        = QStringLiteral(":/toolbar/pictures/%1%2.bmp").arg(QLatin1String(pictures), ending);
    QImage image(path);
    if (image.isNull())
        qWarning("The toolbar picture %s is missing", qPrintable(path));
    return image;
}

// An image on the strip at `left` twips from the left of its client area, at the top.
ImageControl *addImage(QWidget *strip, const QString &name, int left, const QImage &shows)
{
    auto *image = new ImageControl(strip);
    image->setObjectName(name);
    image->setPicture(shows);
    image->move(strip->contentsRect().topLeft() + Twips::point(left, 0));
    return image;
}

// The frame's strip and its Options > Toolbar item; they go with the frame.
QPointer<QWidget> strip;
QPointer<QAction> frameToolbarItem;

bool stripVisible()
{
    return strip && !strip->isHidden();
}

void setStripVisible(bool visible)
{
    if (strip)
        strip->setVisible(visible);
}

} // namespace

void Toolbar::Build(QWidget *picToolbar, QAction *frameItem, const Commands &commands)
{
    strip = picToolbar;
    frameToolbarItem = frameItem;
    int holderLeft = FirstHolderLeft;
    for (const ButtonDesign &design : Buttons) {
        const QString name = QLatin1String(design.name);
        const QImage up = picture(design.pictures, "Up");
        auto *button = addImage(picToolbar, name, design.left, up);
        PictureButtonAccess::describe(button, QLatin1String(design.says));
        auto *upHolder = addImage(picToolbar, name + QStringLiteral("Up"), holderLeft, up);
        holderLeft += HolderSpacing;
        auto *dnHolder = addImage(
            picToolbar, name + QStringLiteral("Dn"), holderLeft, picture(design.pictures, "Dn"));
        holderLeft += HolderSpacing;
        upHolder->hide();
        dnHolder->hide();
        new ToolbarButton(button, upHolder, dnHolder, commands.*design.command);
    }
}

void Toolbar::SetEditButtonsVisible(bool visible)
{
    if (!strip)
        return;
    for (const char *name : EditButtons) {
        if (auto *button = strip->findChild<ImageControl *>(QLatin1String(name)))
            button->setVisible(visible);
    }
}

void Toolbar::OptionsMenuOpened(QAction *mnuOToolbar)
{
    mnuOToolbar->setChecked(stripVisible());
}

void Toolbar::ToggleToolbar(QAction *mnuOToolbar)
{
    const bool checked = mnuOToolbar->isChecked();
    // The frame's own item already holds its check; setting it again changes nothing.
    if (frameToolbarItem)
        frameToolbarItem->setChecked(checked);
    setStripVisible(checked);
}
