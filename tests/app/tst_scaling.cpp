// Every window at the desktop's usual screen scales. The scale of a screen is fixed when the
// program starts, so each scale runs the checks in a process of its own: this executable again,
// on an offscreen screen of that scale's dots per inch (as the X resource Xft.dpi sets it).
#include "ProgramFixture.h"

#include "about/About.h"
#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/ScreenScale.h"
#include "platform/widgets/ImageControl.h"
#include "search/FindCommands.h"
#include "search/frmFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The variable decides which role the executable plays: main runs ScaleProbe when it is set and
// tst_Scaling when it is not. Its value is the dots per inch that screenHasTheScale expects, so
// the probe also proves that it got the screen it was started for.
const char *const ProbeVariable = "PELWICK_SCALE_PROBE";

// Names a control for a failure message as window title, name and class. A label or button without
// an object name goes by its text instead; another kind of control without one leaves the name
// blank.
QString describe(const QWidget *control)
{
    QString name = control->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(control); label && name.isEmpty())
        name = label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control);
        button && name.isEmpty())
        name = button->text();
    return QStringLiteral("%1/%2 (%3)")
        .arg(control->window()->windowTitle(), name,
            QLatin1String(control->metaObject()->className()));
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Where a button draws its text, as its style lays it out.
QRect buttonTextArea(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.iconSize = button->iconSize();
    // Check boxes and radio buttons draw an indicator beside the text, so each has its own
    // contents element. The push button's element would count the indicator's room as room for
    // text.
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        element = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(element, &option, button);
}

QRect groupTitleArea(const QGroupBox *group)
{
    // initFrom copies only the general widget state, so whatever the style needs to place the
    // title is set by hand: the text, its alignment, and the label and frame as the parts present.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = group->alignment();
    return group->style()->subControlRect(
        QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
}

// The text of `control` does not fit where the control shows it: what it needs, or "".
QString textOverflow(const QWidget *control)
{
    const QFontMetrics metrics(control->font());
    QRect area;
    QSize needed;
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        area = label->contentsRect().adjusted(
            label->margin(), label->margin(), -label->margin(), -label->margin());
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0)
            | Qt::TextShowMnemonic;
        // The label's own width goes in, so wrapped text comes back taller rather than wider, and
        // too many lines show up as a height that does not fit.
        needed = metrics.boundingRect(area, flags, label->text()).size();
        // Below the last line only the glyphs that reach under the baseline need room.
        const int inkBelow = qMax(0, metrics.tightBoundingRect(label->text()).bottom());
        // With a descent of 5 and ink that reaches 3 below the baseline, 2 pixels come off the
        // needed height; with no ink below the baseline all 5 do. Without this, a label that shows
        // its whole text could be reported for blank space.
        needed.rheight() -= qMax(0, metrics.descent() - inkBelow);
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        area = buttonTextArea(button);
        needed = metrics.size(Qt::TextShowMnemonic, button->text());
    } else if (const auto *group = qobject_cast<const QGroupBox *>(control)) {
        // The style may place the title past the box's edge, where it is not seen, so only the
        // part inside the box counts as room.
        area = groupTitleArea(group).intersected(group->rect());
        needed = metrics.size(Qt::TextShowMnemonic, group->title());
    } else if (const auto *edit = qobject_cast<const QLineEdit *>(control)) {
        area = edit->contentsRect() - edit->textMargins();
        // Only the height is checked: a line edit scrolls a text that is wider than itself, so a
        // needed width of 0 fits.
        needed = QSize(0, metrics.height());
    } else {
        return QString();
    }
    if (needed.width() <= area.width() && needed.height() <= area.height())
        return QString();
    return QStringLiteral("%1: its text needs %2, it has %3")
        .arg(describe(control), sizeText(needed), sizeText(area.size()));
}

// These four kinds match the branches of textOverflow. A kind added only there is never measured,
// as cutOffTexts asks here first; one added only here is just checked against its parent's edges.
bool showsText(const QWidget *control)
{
    return qobject_cast<const QLabel *>(control) || qobject_cast<const QAbstractButton *>(control)
        || qobject_cast<const QGroupBox *>(control) || qobject_cast<const QLineEdit *>(control);
}

// Everything in `window` that shows a text and is cut off: by its own size or by its parent's.
QStringList cutOffTexts(QWidget *window)
{
    QStringList problems;
    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (const QWidget *control : controls) {
        // Visibility is asked relative to the window, so a control hidden inside it is passed over
        // whether or not the window itself is on screen.
        if (!control->isVisibleTo(window) || !showsText(control))
            continue;
        const QString overflow = textOverflow(control);
        if (!overflow.isEmpty())
            problems << overflow;
        // A control's geometry is in its parent's coordinates, so it is compared with the parent's
        // rect, which starts at 0,0, and not with the parent's geometry.
        if (!control->parentWidget()->rect().contains(control->geometry()))
            problems << describe(control) + QStringLiteral(": sticks out of its parent");
    }
    // A menu bar paints its titles from its actions. They are no child widgets, so the loop above
    // does not meet them.
    const QList<QMenuBar *> bars = window->findChildren<QMenuBar *>();
    for (const QMenuBar *bar : bars) {
        const QList<QAction *> menus = bar->actions();
        for (QAction *menu : menus) {
            const QRect item = bar->actionGeometry(menu);
            const QSize needed = QFontMetrics(bar->font()).size(Qt::TextShowMnemonic, menu->text());
            if (!bar->rect().contains(item) || needed.width() > item.width())
                problems << QStringLiteral("%1: menu %2 is cut off")
                                .arg(window->windowTitle(), menu->text());
        }
    }
    return problems;
}

// Whether `value` logical pixels are a whole number of device pixels.
bool whole(qreal value, qreal ratio)
{
    // At a ratio of 1.25, 8 logical pixels make 10 device pixels and pass, while 10 make 12.5 and
    // fail. The tolerance absorbs floating-point error in the product.
    return std::abs(value * ratio - std::round(value * ratio)) < 1e-6;
}

// The checks of one scale, run in the process started for it.
class ScaleProbe : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void screenHasTheScale();
    void everyTextFitsItsControl();
    void toolbarPicturesUseWholeDevicePixels();
    void toolbarButtonsStayTogether();
    void framesLieOnWholeDevicePixels();

private:
    ProgramFixture program;
    // Filled anew by init and not owned here: the pointers are for use only until cleanup ends the
    // program.
    QList<QWidget *> m_windows;
};

// Qt Test calls this before each check, so every check starts with a new program and the same four
// windows open. The Find and About windows are opened before their pointers are collected.
void ScaleProbe::init()
{
    frmMDI *frame = program.start();
    frmNotePad *document = program.activeDocument();
    document->mnuSFind->trigger();
    About::ShowAbout();
    m_windows = {frame, document, FindCommands::FindDialog(), About::instance()};
    // The wait needs a top-level window, hence window->window() for one that may lie inside
    // another. The null test comes first, so a window that did not open fails here instead of
    // being dereferenced.
    for (QWidget *window : std::as_const(m_windows))
        QVERIFY(window && QTest::qWaitForWindowExposed(window->window()));
}

void ScaleProbe::cleanup()
{
    program.end();
}

// Compares the distance between neighbouring buttons with the design, in device pixels. Each step
// starts from where the previous button really stands, so one button's extra pixel is not charged
// to the next.
void ScaleProbe::toolbarButtonsStayTogether()
{
    frmMDI *frame = program.frame();
    const qreal ratio = frame->devicePixelRatioF();
    const int factor = ScreenScale::pictureFactor(ratio);
    // The design's lefts in picture pixels: New, Open, then a gap, then Cut, Copy and Paste.
    const QList<std::pair<const char *, int>> buttons {{"imgFileNewButton", 0},
        {"imgFileOpenButton", 24}, {"imgCutButton", 56}, {"imgCopyButton", 80},
        {"imgPasteButton", 104}};
    int previousLeft = 0;
    int previousDesign = 0;
    int bottom = 0;
    for (const auto &[name, design] : buttons) {
        const auto *button = frame->picToolbar->findChild<ImageControl *>(QLatin1String(name));
        QVERIFY(button);
        // Where the picture is drawn, in device pixels.
        const int left = qRound(button->mapTo(frame->picToolbar, QPoint()).x() * ratio);
        bottom = qMax(bottom, qRound(button->y() * ratio) + button->Picture().height() * factor);
        // The first button, at 0, has no neighbour to its left to measure from.
        if (design > 0) {
            // For Cut this is 56 - 24 = 32 picture pixels: 32 or 33 device pixels pass at a factor
            // of 1, and 64 or 65 at a factor of 2.
            const int wanted = (design - previousDesign) * factor;
            // As designed, or one device pixel further where no logical position reaches.
            QVERIFY2(left - previousLeft >= wanted && left - previousLeft <= wanted + 1,
                qPrintable(QStringLiteral("%1 stands %2 device pixels from the one before, "
                                          "designed %3")
                               .arg(QLatin1String(name))
                               .arg(left - previousLeft)
                               .arg(wanted)));
        }
        previousLeft = left;
        previousDesign = design;
    }
    // The strip holds the pictures and the design's margin below them (27 pixels for 22), no more.
    const int strip = qRound(frame->picToolbar->height() * ratio);
    // The upper limit allows one picture pixel beyond the design's 27: 28 device pixels at a
    // factor of 1, 56 at 2.
    QVERIFY2(strip >= bottom && strip <= (27 + 1) * factor,
        qPrintable(QStringLiteral("the strip is %1 device pixels high for pictures ending at %2")
                       .arg(strip)
                       .arg(bottom)));
}

void ScaleProbe::framesLieOnWholeDevicePixels()
{
    QStringList problems;
    for (QWidget *window : std::as_const(m_windows)) {
        const QList<QGroupBox *> frames = window->findChildren<QGroupBox *>();
        for (const QGroupBox *frame : frames) {
            // Mapped to the top-level window, because offsets of nested parents add up and only
            // their sum decides where the edge falls on the screen.
            const QRect placed(frame->mapTo(frame->window(), QPoint()), frame->size());
            const qreal ratio = frame->devicePixelRatioF();
            if (!whole(placed.left(), ratio) || !whole(placed.top(), ratio)
                || !whole(placed.left() + placed.width(), ratio)
                || !whole(placed.top() + placed.height(), ratio))
                problems << describe(frame);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void ScaleProbe::screenHasTheScale()
{
    // The screen's dots per inch, however Qt divides them between device pixels and fonts.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int wanted = qEnvironmentVariableIntValue(ProbeVariable);
    // 120 dots per inch may arrive as 96 with a ratio of 1.25 or as 120 with a ratio of 1; the
    // product is 120 both ways.
    QCOMPARE(qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()), wanted);
}

void ScaleProbe::everyTextFitsItsControl()
{
    // Problems are gathered from all windows before the check fails, so one run names every text
    // that is cut off.
    QStringList problems;
    for (QWidget *window : std::as_const(m_windows))
        problems << cutOffTexts(window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Grabs the frame as drawn and compares it pixel by pixel with the buttons' pictures, which must
// appear enlarged by a whole factor and not smoothed. Both images are converted to the same format
// so that their pixel values can be compared.
void ScaleProbe::toolbarPicturesUseWholeDevicePixels()
{
    frmMDI *frame = program.frame();
    const QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    // Rounded down: ratios of 1.25 and 1.5 give 1, and 2 gives 2. The small addition keeps a ratio
    // a hair under 2 from falling to 1, and the minimum of 1 keeps the divisions below valid.
    const int factor = qMax(1, int(std::floor(ratio + 1e-6)));
    const QList<ImageControl *> buttons = frame->picToolbar->findChildren<ImageControl *>();
    int checked = 0;
    for (const ImageControl *button : buttons) {
        if (!button->isVisibleTo(frame))
            continue;
        const QImage picture = button->Picture().convertToFormat(QImage::Format_RGB32);
        const QPointF at = QPointF(button->mapTo(frame, QPoint())) * ratio;
        const QPoint origin(qRound(at.x()), qRound(at.y()));
        for (int y = 0; y < picture.height() * factor; ++y) {
            for (int x = 0; x < picture.width() * factor; ++x) {
                // Each picture pixel must fill a square of factor by factor device pixels: at 2,
                // device columns 4 and 5 both show picture column 2.
                if (shot.pixel(origin + QPoint(x, y)) != picture.pixel(x / factor, y / factor))
                    QFAIL(qPrintable(QStringLiteral("%1: device pixel %2,%3 of its picture is no "
                                                    "copy of picture pixel %4,%5 (%6 a pixel)")
                                         .arg(button->objectName())
                                         .arg(x)
                                         .arg(y)
                                         .arg(x / factor)
                                         .arg(y / factor)
                                         .arg(factor)));
            }
        }
        ++checked;
    }
    // Without the count, the check would pass if no button were found or visible. Five is also the
    // number toolbarButtonsStayTogether lists.
    QCOMPARE(checked, 5);
}

} // namespace

// The outer test, which lays out no window itself: it starts one probe process per scale and
// passes on the result.
class tst_Scaling : public QObject
{
    Q_OBJECT

private slots:
    void windowsAtEveryScale_data();
    void windowsAtEveryScale();
};

void tst_Scaling::windowsAtEveryScale_data()
{
    // Each value is the scale times the base of 96 that the screen file states: 1.25 * 96 = 120.
    QTest::addColumn<int>("dotsPerInch");
    QTest::newRow("100 %") << 96;
    QTest::newRow("125 %") << 120;
    QTest::newRow("150 %") << 144;
    QTest::newRow("200 %") << 192;
}

void tst_Scaling::windowsAtEveryScale()
{
    QFETCH(int, dotsPerInch);
    // Holds the screen file and is deleted with this object, so it has to outlive the probe, which
    // reads the file as it starts.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    writeFile(config,
        QStringLiteral(R"({"screens": [{"name": "scaled", "x": 0, "y": 0, "width": 2560,)"
                       R"( "height": 1600, "logicalDpi": %1, "logicalBaseDpi": 96}]})")
            .arg(dotsPerInch)
            .toUtf8());

    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The platform's options are split at colons, so a Windows path with its drive can't be one:
    // the probe starts in the file's folder and is given its name alone.
    probe.setWorkingDirectory(folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
        QStringLiteral("offscreen:configfile=") + QFileInfo(config).fileName());
    environment.insert(QLatin1String(ProbeVariable), QString::number(dotsPerInch));
    probe.setProcessEnvironment(environment);
    // Error output joins standard output, so the single readAll below gets both.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // A limit of 0 means no limit on warnings, so a flood of them can't cut the probe's report
    // short.
    probe.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("-maxwarnings"), QStringLiteral("0")});
    // Also fails when the probe could not be started, not only when it takes longer than two
    // minutes.
    QVERIFY(probe.waitForFinished(120000));
    // qExec returns the number of failed checks, which main hands on as the exit code. The exit
    // status is tested as well because a crashed process has no meaningful exit code.
    const bool passed = probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    if (!passed) {
        // The probe's own failures say what is cut off; its warnings say nothing here.
        const QList<QByteArray> lines = probe.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.startsWith("QWARN"))
                qInfo("%s", line.constData());
        }
    }
    QVERIFY2(passed, "the windows do not lay out at this scale");
}

int main(int argc, char *argv[])
{
    // Has to come before the QApplication, which fixes the scale when it is constructed. Both
    // roles pass through here, so the probe's windows get the scaling under test.
    ScreenScale::apply();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ProbeVariable)) {
        ScaleProbe probe;
        return QTest::qExec(&probe, argc, argv);
    }
    tst_Scaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaling.moc"
