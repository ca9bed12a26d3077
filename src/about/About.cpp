#include "about/About.h"

#include "about/ClickLabel.h"
#include "about/PictureBox.h"
#include "platform/desktop/DesignFonts.h"
#include "platform/desktop/Program.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

namespace {

QPointer<About> loadedBox;

// The window's design colours: cyan background, green text.
const QColor BackColor(0x00, 0xff, 0xff);
const QColor ForeColor(0x00, 0x80, 0x00);
const QColor LabelTextColor(0x00, 0x00, 0x00);

const QString Browser = QStringLiteral("iexplore.exe");

const QString MakerDetails = QStringLiteral("Tarmicon Text Editor v 1.0\n"
                                            "\n"
                                            "Tarmicon\n"
                                            "12 Example Street\n"
                                            "Sampleton  ZZ9 9ZZ\n"
                                            "e-mail : info@tarmicon.example");

// Controls other than the labels keep the standard colours, not the window's cyan and green.
void keepStandardColours(QWidget *control)
{
    const QPalette standard = QApplication::palette();
    QPalette palette = control->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText})
        palette.setColor(role, standard.color(role));
    control->setPalette(palette);
}

} // namespace

const QString About::WebAddress = QStringLiteral("http://tarmicon.example/");

About::About(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("About"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("About"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, BackColor);
    colours.setColor(QPalette::WindowText, ForeColor);
    setPalette(colours);
    setAutoFillBackground(true);
    setFont(DesignFonts::sansSerif(18));
    // The design size is the client area, the design position the outer top-left.
    resize(Twips::size(5310, 4395));
    move(Twips::point(3105, 2670));
    createControls();
}

void About::ShowAbout()
{
    if (!loadedBox)
        loadedBox = new About;
    loadedBox->show();
    loadedBox->raise();
    loadedBox->activateWindow();
}

About *About::instance()
{
    return loadedBox;
}

void About::createControls()
{
    Label5 = addLabel(new QLabel(QStringLiteral("TARMICON  TEXT  EDITOR ver 1.0"), this),
        Twips::rect(0, 0, 5295, 495), DesignFonts::serif(15.75));

    Text1 = new QPlainTextEdit(this);
    Text1->setGeometry(Twips::rect(120, 600, 5055, 1695));
    Text1->setFont(DesignFonts::sansSerif(8.25));
    Text1->setPlainText(MakerDetails);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTabChangesFocus(true);
    keepStandardColours(Text1);

    Label1 = addLabel(new QLabel(tr("Tarmicon on the web :"), this),
        Twips::rect(480, 2400, 3015, 255), DesignFonts::sansSerif(12));
    Label2 = new ClickLabel(QStringLiteral("tarmicon.example"), this);
    QFont addressFont = DesignFonts::sansSerif(13.5);
    addressFont.setUnderline(false);
    addLabel(Label2, Twips::rect(720, 2760, 2655, 375), addressFont);
    Label4 = addLabel(new QLabel(QStringLiteral("Click on         This Image"), this),
        Twips::rect(3960, 2640, 1215, 495), DesignFonts::sansSerif(8.25));
    Label3 = addLabel(new QLabel(QStringLiteral("Visit it , It's Really  "), this),
        Twips::rect(1080, 3240, 2775, 375), DesignFonts::heavy(12));

    const QImage icon(QStringLiteral(":/resources/pelwick.png"));
    Picture1 = new PictureBox(this);
    Picture1->setGeometry(Twips::rect(3960, 3240, 975, 495));
    Picture1->setPicture(icon);
    Picture1->setDragIcon(icon);
    // It takes the first focus, so a screen reader says what choosing it does.
    Picture1->setAccessibleName(tr("Visit the maker's web site"));
    keepStandardColours(Picture1);

    Command1 = new QPushButton(tr("&Ok"), this);
    Command1->setGeometry(Twips::rect(1560, 3840, 1095, 495));
    Command1->setFont(DesignFonts::sansSerif(8.25));
    // The default button, as in a dialog: Enter presses it wherever the focus is.
    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    keepStandardColours(Command1);

    // Label5 keeps the window's green; the other labels show the classic default text colour,
    // fixed like their cyan background, so a dark colour scheme leaves them readable.
    for (QLabel *label : {Label1, static_cast<QLabel *>(Label2), Label4, Label3}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, LabelTextColor);
        label->setPalette(palette);
    }

    const std::pair<QWidget *, const char *> names[] = {
        {Label5, "Label5"},
        {Text1, "Text1"},
        {Label1, "Label1"},
        {Label2, "Label2"},
        {Label4, "Label4"},
        {Label3, "Label3"},
        {Picture1, "Picture1"},
        {Command1, "Command1"},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));

    setTabOrder(Picture1, Text1);
    setTabOrder(Text1, Command1);
    Picture1->setFocus();
    // The controls before Ok in the tab order pass Enter to it.
    Picture1->installEventFilter(this);
    Text1->installEventFilter(this);

    // The address and the picture open the web site: they show the pointer of a link.
    Label2->setCursor(Qt::PointingHandCursor);
    Picture1->setCursor(Qt::PointingHandCursor);

    connect(Command1, &QPushButton::clicked, this, &About::Command1_Click);
    // Esc dismisses the box as Ok does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
        &About::Command1_Click);
    connect(Label2, &ClickLabel::Click, this, &About::Label2_Click);
    connect(Picture1, &PictureBox::Click, this, &About::Picture1_Click);
}

// Labels have the cyan background and wrap their text at spaces, top left.
QLabel *About::addLabel(QLabel *label, const QRect &design, const QFont &font)
{
    label->setGeometry(design);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    return label;
}

bool About::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == 0;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (!key->isAutoRepeat())
                Command1->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void About::Command1_Click()
{
    hide();
    close();
}

void About::Label2_Click()
{
    StartBrowser();
}

void About::Picture1_Click()
{
    StartBrowser();
}

// The browser named by the design first; where it cannot be started (it is not on most systems),
// the user's default browser; with neither, the user is told where the site is.
void About::StartBrowser()
{
    if (Program::Start(Browser, {WebAddress}, Program::NormalFocus))
        return;
    if (Program::OpenWebAddress(QUrl(WebAddress)))
        return;
    MessageBox(
        tr("No web browser could be started.\nThe maker's web site is at %1").arg(WebAddress),
        MessageBoxes::OkExclamation);
}
