#include "toolbar/Toolbar.h"

#include "app/frmMDI.h"
#include "documents/EditCommands.h"
#include "documents/FileCommands.h"
#include "documents/frmNotePad.h"
#include "platform/ImageControl.h"
#include "platform/Twips.h"
#include "toolbar/PictureButtonAccess.h"
#include "toolbar/ToolbarButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>

namespace {

struct ButtonDesign
{
    const char *name;
    int left; // twips
    const char *pictures;
    void (*command)();
    const char *says; // tooltip and accessible name
};

constexpr ButtonDesign Buttons[] = {
    {"imgFileNewButton", 0, "FileNew", FileCommands::NewDocument, "New"},
    {"imgFileOpenButton", 360, "FileOpen", FileCommands::OpenFromDialog, "Open"},
    {"imgCutButton", 840, "Cut", EditCommands::CutSelection, "Cut"},
    {"imgCopyButton", 1200, "Copy", EditCommands::CopySelection, "Copy"},
    {"imgPasteButton", 1560, "Paste", EditCommands::PasteClipboard, "Paste"},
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

QFrame *strip()
{
    frmMDI *frame = frmMDI::instance();
    return frame ? frame->picToolbar : nullptr;
}

bool stripVisible()
{
    QFrame *toolbar = strip();
    return toolbar && !toolbar->isHidden();
}

void setStripVisible(bool visible)
{
    if (QFrame *toolbar = strip())
        toolbar->setVisible(visible);
}

} // namespace

void Toolbar::Build(QWidget *picToolbar)
{
    int holderLeft = FirstHolderLeft;
    for (const ButtonDesign &design : Buttons) {
        const QString name = QLatin1String(design.name);
        const QImage up = picture(design.pictures, "Up");
        auto *button = addImage(picToolbar, name, design.left, up);
        PictureButtonAccess::describe(button, QCoreApplication::translate("Toolbar", design.says));
        auto *upHolder = addImage(picToolbar, name + QStringLiteral("Up"), holderLeft, up);
        holderLeft += HolderSpacing;
        auto *dnHolder = addImage(
            picToolbar, name + QStringLiteral("Dn"), holderLeft, picture(design.pictures, "Dn"));
        holderLeft += HolderSpacing;
        upHolder->hide();
        dnHolder->hide();
        new ToolbarButton(button, upHolder, dnHolder, design.command);
    }
}

void Toolbar::SetEditButtonsVisible(bool visible)
{
    QFrame *toolbar = strip();
    if (!toolbar)
        return;
    for (const char *name : EditButtons) {
        if (auto *button = toolbar->findChild<ImageControl *>(QLatin1String(name)))
            button->setVisible(visible);
    }
}

void Toolbar::OptionsMenuOpened(QAction *mnuOToolbar)
{
    mnuOToolbar->setChecked(stripVisible());
}

void Toolbar::ToggleToolbar(frmMDI *window)
{
    setStripVisible(window->mnuOToolbar->isChecked());
}

void Toolbar::ToggleToolbar(frmNotePad *window)
{
    const bool checked = window->mnuOToolbar->isChecked();
    if (frmMDI *frame = frmMDI::instance())
        frame->mnuOToolbar->setChecked(checked);
    setStripVisible(checked);
}
