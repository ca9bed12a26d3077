#include "toolbar/Toolbar.h"

#include "platform/desktop/ScreenScale.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/Twips.h"
#include "toolbar/PictureButtonAccess.h"
#include "toolbar/ToolbarButton.h"

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <QtMath>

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

// The strip's height; the buttons are 330 high.
constexpr int StripHeight = 405;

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

// Logical pixels per design pixel on the strip. The pictures keep whole device pixels, so at a
// fractional screen scale they are smaller than the design's room: the strip shrinks with them.
qreal designScale(const QWidget *strip)
{
    return ScreenScale::pictureScale(strip->devicePixelRatioF());
}

// An image on the strip at `x` logical pixels from the left of its client area, at the top.
ImageControl *addImage(QWidget *strip, const QString &name, int x, const QImage &shows)
{
    auto *image = new ImageControl(strip);
    image->setObjectName(name);
    image->setPicture(shows);
    image->move(strip->contentsRect().topLeft() + QPoint(x, 0));
    return image;
}

// Places the buttons from left to right in device pixels, where the pictures are drawn: each
// the design's distance from the one before, in whole picture pixels. A logical position does
// not reach every device pixel at a fractional scale; a button then stands one device pixel
// further on, touching its neighbour rather than covering more of it than designed.
class ButtonPlaces
{
public:
    explicit ButtonPlaces(const QWidget *strip)
        : m_ratio(strip->devicePixelRatioF())
        , m_factor(ScreenScale::pictureFactor(m_ratio))
        , m_left(strip->contentsRect().left())
        , m_device(devicePixel(0))
    { }

    // The logical x of the next button, designed at `left` twips.
    int next(int left)
    {
        const int design = Twips::toPixels(left);
        const int wanted = m_device + (design - m_design) * m_factor;
        int x = qFloor(wanted / m_ratio) - m_left - 1;
        while (devicePixel(x) < wanted)
            ++x;
        m_design = design;
        m_device = devicePixel(x);
        return x;
    }

private:
    int devicePixel(int x) const { return qRound((m_left + x) * m_ratio); }

    qreal m_ratio;
    int m_factor;
    int m_left;
    int m_design = 0;
    int m_device;
};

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
    picToolbar->setFixedHeight(qRound(Twips::toPixels(StripHeight) * designScale(picToolbar)));
    ButtonPlaces places(picToolbar);
    int holderLeft = FirstHolderLeft;
    for (const ButtonDesign &design : Buttons) {
        const QString name = QLatin1String(design.name);
        const QImage up = picture(design.pictures, "Up");
        auto *button = addImage(picToolbar, name, places.next(design.left), up);
        PictureButtonAccess::describe(button, QLatin1String(design.says));
        auto *upHolder
            = addImage(picToolbar, name + QStringLiteral("Up"), Twips::toPixels(holderLeft), up);
        holderLeft += HolderSpacing;
        auto *dnHolder = addImage(picToolbar, name + QStringLiteral("Dn"),
            Twips::toPixels(holderLeft), picture(design.pictures, "Dn"));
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
