/*
 * Exercises the About box inside the running program: its look, focus, keys and clicks, and what
 * follows when a browser can or cannot be started. Tests that need the box start the program
 * through the shared fixture and then show it; cleanup() ends the program and insists that no
 * window is left. Browser starts are watched in three places: a start handler that replaces the
 * process start, a script found through PATH, and a URL handler in place of the desktop. These are
 * process-wide, like the palette, so one test's settings must be undone before the next.
 */
#include "ProgramFixture.h"

#include "about/About.h"
#include "about/ClickLabel.h"
#include "about/PictureBox.h"
#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Program.h"
#include "platform/widgets/Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The box's design colours. They are compared exactly, with palette entries and with single pixels
// of grabbed images, so a near shade fails.
const QColor Cyan(0, 255, 255);
const QColor Green(0, 128, 0);
const QColor Black(0, 0, 0);

// Records the addresses the desktop was asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // From here on QDesktopServices hands http and https addresses to this object instead of the
    // desktop. It finds the receiver by the name "open", so that must stay an invokable slot
    // taking one QUrl.
    UrlRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~UrlRecorder() override
    {
        // The registration holds for the whole process. noBrowserAtAllGivesAMessage() counts on no
        // handler being there, so both schemes are given back.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // In the order of the requests; a test that expects no fallback checks that it is empty.
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

// A stand-in browser named iexplore.exe, first on PATH, that writes its argument count and
// arguments to a file, one a line.
class StandInBrowser
{
public:
    // The old PATH is saved before the body changes it, so the destructor can restore exactly what
    // was there.
    StandInBrowser()
        : m_oldPath(qgetenv("PATH"))
    {
        // The file name is the program name that the box asks for, as
        // browserFallsBackToTheDesktop() checks, so a search through PATH finds this script.
        const QString script = m_folder.filePath(QStringLiteral("iexplore.exe"));
        // printf repeats its format for each argument, so one address gives "1", a line break, the
        // address and a line break. The output goes to a .tmp file that is then renamed, so a test
        // polling for the final name cannot read a half-written file.
        writeFile(script,
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.tmp'\n"
                           "mv '%1.tmp' '%1'\n")
                .arg(arguments())
                .toUtf8());
        // Without the owner's execute bit the script could not be started as a program.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder goes in front so that this script wins over another program of the same name.
        // The old entries stay behind it because the script itself needs mv.
        qputenv("PATH", m_folder.path().toLocal8Bit() + ':' + m_oldPath);
    }
    // Runs before the members are destroyed, so PATH stops naming the folder before QTemporaryDir
    // removes it.
    ~StandInBrowser() { qputenv("PATH", m_oldPath); }

    // The file exists only once the script has run to its end, so a test has to wait for it.
    QString arguments() const { return m_folder.filePath(QStringLiteral("arguments.txt")); }

private:
    QTemporaryDir m_folder;
    QByteArray m_oldPath;
};

// Opens the box, or brings back the one already there, and waits until it is on screen. Returns
// null if there is no box; a box that is not exposed in time gives only a warning and is still
// returned.
About *shownBox()
{
    About::ShowAbout();
    About *box = About::instance();
    if (box && !QTest::qWaitForWindowExposed(box))
        qWarning("the About box was not exposed");
    return box;
}

// In the control's own coordinates, which is what QTest::mouseClick expects.
QPoint centreOf(QWidget *control)
{
    return control->rect().center();
}

} // namespace

// The fixture is one member shared by the test functions, so each test starts the program itself
// and cleanup() ends it again.
class tst_About : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void helpAboutShowsOneModelessBox();
    void windowHasItsDesignValues();
    void controlsHaveTheirDesignValues_data();
    void controlsHaveTheirDesignValues();
    void colours();
    void labelsStayReadableUnderADarkScheme();
    void keyboard_data();
    void keyboard();
    void keysAsTheBoxOpens_data();
    void keysAsTheBoxOpens();
    void pictureShowsTheFocus();
    void text1ShowsTheMakerAndIsEditable();
    void tabOrderIsPictureTextOk();
    void okHidesThenUnloadsAndEditsAreNotKept();
    void closeBoxUnloads();
    void clickStartsTheBrowser_data();
    void clickStartsTheBrowser();
    void browserFallsBackToTheDesktop();
    void noBrowserAtAllGivesAMessage();
    void browserIsLookedForAsXdgOpenDoes_data();
    void browserIsLookedForAsXdgOpenDoes();
    void draggingThePictureIsNoClick();
    void endingTheProgramClosesTheBox();

private:
    ProgramFixture program;
};

// Qt Test runs this after each test function and each data row, also after a failed one. The start
// handlers of the tests capture local variables by reference, so the handler has to be dropped
// before another test starts the program.
void tst_About::cleanup()
{
    program.end();
    Program::setStartHandler({});
    QVERIFY(!About::instance());
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

// The document's and the frame's About items must lead to the same box, without blocking the
// program behind it.
void tst_About::helpAboutShowsOneModelessBox()
{
    frmMDI *frame = program.start();
    frmNotePad *document = program.activeDocument();

    document->Ab1->trigger();
    About *box = About::instance();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QVERIFY(box->isWindow());
    QVERIFY(!box->isModal());
    QVERIFY(frame->isVisible());

    // Asking again from either menu must keep the existing object, so the pointer is compared and
    // not just the visibility.
    frame->Ab->trigger();
    QCOMPARE(About::instance(), box);
    document->Ab1->trigger();
    QCOMPARE(About::instance(), box);
    // Counts the boxes among the visible windows themselves, which would also reveal a second one
    // that instance() does not return.
    int boxes = 0;
    for (QWidget *window : ProgramFixture::visibleTopLevels())
        boxes += qobject_cast<About *>(window) ? 1 : 0;
    QCOMPARE(boxes, 1);
    QVERIFY(program.messages.isEmpty());
}

// Compares the window with its design, whose measures are in twips and are converted by the Twips
// helpers.
void tst_About::windowHasItsDesignValues()
{
    program.start();
    About *box = shownBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("About"));
    // Placed by its outer top-left; the size is the client area.
    QCOMPARE(box->frameGeometry().topLeft(), Twips::point(3105, 2670));
    // size() leaves out the window frame, while the position above is taken from frameGeometry(),
    // which includes it.
    QCOMPARE(box->size(), Twips::size(5310, 4395));
    const Qt::WindowFlags flags = box->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Equal minimum and maximum sizes would fix the window, so this shows that the user can resize
    // it.
    QVERIFY(box->minimumSize() != box->maximumSize());
    QCOMPARE(box->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(box->font().pointSizeF(), 18.0);
    QVERIFY(box->font().bold());
}

// One row for each control: its object name, its rectangle in twips as x, y, width and height, its
// font and its text. The texts are compared to the letter, so runs of spaces and the two trailing
// spaces of Label3 count.
void tst_About::controlsHaveTheirDesignValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("design");
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<QString>("text");
    QTest::newRow("Label5") << "Label5" << QRect(0, 0, 5295, 495) << "Times New Roman" << 15.75
                            << "TARMICON  TEXT  EDITOR ver 1.0";
    // The text column is not compared for Text1, because only labels and push buttons have theirs
    // checked; text1ShowsTheMakerAndIsEditable() looks at its content.
    QTest::newRow("Text1") << "Text1" << QRect(120, 600, 5055, 1695) << "MS Sans Serif" << 8.25
                           << "";
    QTest::newRow("Label1") << "Label1" << QRect(480, 2400, 3015, 255) << "MS Sans Serif" << 12.0
                            << "Tarmicon on the web :";
    QTest::newRow("Label2") << "Label2" << QRect(720, 2760, 2655, 375) << "MS Sans Serif" << 13.5
                            << "tarmicon.example";
    QTest::newRow("Label4") << "Label4" << QRect(3960, 2640, 1215, 495) << "MS Sans Serif" << 8.25
                            << "Click on         This Image";
    QTest::newRow("Label3") << "Label3" << QRect(1080, 3240, 2775, 375) << "Arial Black" << 12.0
                            << "Visit it , It's Really  ";
    // The empty family makes the test skip the font checks for the picture, so the 0.0 points are
    // never compared.
    QTest::newRow("Picture1") << "Picture1" << QRect(3960, 3240, 975, 495) << "" << 0.0 << "";
    // The ampersand is part of the button's text and makes O its access key.
    QTest::newRow("Command1") << "Command1" << QRect(1560, 3840, 1095, 495) << "MS Sans Serif"
                              << 8.25 << "&Ok";
}

// Finds the control by its object name, so renaming a control in the box breaks its row here.
void tst_About::controlsHaveTheirDesignValues()
{
    QFETCH(QString, name);
    QFETCH(QRect, design);
    QFETCH(QString, family);
    QFETCH(qreal, points);
    QFETCH(QString, text);

    program.start();
    About *box = shownBox();
    auto *control = box->findChild<QWidget *>(name);
    QVERIFY(control);
    // Being a direct child makes geometry() relative to the box's client area, which is what the
    // design rectangles use.
    QCOMPARE(control->parentWidget(), box);
    QVERIFY(control->isVisible());
    QCOMPARE(
        control->geometry(), Twips::rect(design.x(), design.y(), design.width(), design.height()));
    if (!family.isEmpty()) {
        QCOMPARE(control->font().family(), family);
        QCOMPARE(control->font().pointSizeF(), points);
        QVERIFY(control->font().bold());
        QVERIFY(!control->font().underline());
    }
    // Plain text keeps a label from reading its caption as markup, and word wrap lets a long
    // caption take more than one line.
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->wordWrap());
    }
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), text);
}

// Checks the colours twice: first as palette entries, then as pixels, since an entry alone does
// not prove that it is painted.
void tst_About::colours()
{
    program.start();
    About *box = shownBox();
    QCOMPARE(box->palette().color(QPalette::Window), Cyan);
    QCOMPARE(box->palette().color(QPalette::WindowText), Green);
    QVERIFY(box->autoFillBackground());

    // The cyan background is fixed, so the text colours are too: black where the design keeps
    // the default, whatever the desktop's colour scheme.
    for (QLabel *label :
        {box->Label5, box->Label1, static_cast<QLabel *>(box->Label2), box->Label4, box->Label3}) {
        // Without this a label would not fill its own rectangle with the Window colour that is
        // compared next.
        QVERIFY(label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::Window), Cyan);
        QCOMPARE(
            label->palette().color(QPalette::WindowText), label == box->Label5 ? Green : Black);
    }
    // The text box, the button and the picture must not inherit the cyan of the box but keep the
    // application's own background.
    for (QWidget *control : {static_cast<QWidget *>(box->Text1),
             static_cast<QWidget *>(box->Command1), static_cast<QWidget *>(box->Picture1)}) {
        QCOMPARE(control->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Window));
    }

    // What the screen shows: cyan around the labels, green in Label5's text.
    const QImage shot = box->grab().toImage();
    // The point lies 10 twips from the right edge and 15 from the bottom edge of the 5310 by 4395
    // client area, clear of the design rectangles of the controls.
    QCOMPARE(QColor(shot.pixel(Twips::point(5300, 4380))), Cyan);
    // Smoothed glyph edges blend green with cyan, so one pixel of exact green is enough, and both
    // loops stop at the first one.
    bool greenText = false;
    const QImage title = box->Label5->grab().toImage();
    for (int y = 0; y < title.height() && !greenText; ++y) {
        for (int x = 0; x < title.width() && !greenText; ++x)
            greenText = QColor(title.pixel(x, y)) == Green;
    }
    QVERIFY(greenText);
}

// A dark scheme brings light text, which would be hard to read on the fixed cyan, so the labels
// must keep their own dark text colour.
void tst_About::labelsStayReadableUnderADarkScheme()
{
    const QPalette standard = QApplication::palette();
    QPalette dark = standard;
    // A widget takes its colours from the group that fits its state, so all three groups are set;
    // otherwise an inactive window would still show the standard colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(group, QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xee));
    }
    // Set before the program starts, so the box is created under the dark scheme as it would be on
    // such a desktop.
    QApplication::setPalette(dark);
    program.start();
    About *box = shownBox();
    for (QLabel *label : box->findChildren<QLabel *>()) {
        const QImage shot = label->grab().toImage();
        // Collects the distinct pixel colours of the label; the background and the unblended text
        // colour must both be among them.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                colours << shot.pixel(x, y);
        }
        const QColor text = label == box->Label5 ? Green : Black;
        QVERIFY2(colours.contains(QColor(Cyan).rgb()), qPrintable(label->objectName()));
        QVERIFY2(colours.contains(text.rgb()), qPrintable(label->objectName()));
    }
    // Controls with a background of the scheme keep the scheme's text colour.
    QCOMPARE(box->Text1->palette().color(QPalette::Text), QColor(0xee, 0xee, 0xee));
    QApplication::setPalette(standard);
}

// Each row names the control with the focus, the key, whether the box closes and how many browser
// starts are expected.
void tst_About::keyboard_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("browserStarts");
    QTest::newRow("Enter on Ok") << "Command1" << int(Qt::Key_Return) << true << 0;
    QTest::newRow("keypad Enter on Ok") << "Command1" << int(Qt::Key_Enter) << true << 0;
    QTest::newRow("Space on Ok") << "Command1" << int(Qt::Key_Space) << true << 0;
    QTest::newRow("Esc on the picture") << "Picture1" << int(Qt::Key_Escape) << true << 0;
    QTest::newRow("Esc in the text") << "Text1" << int(Qt::Key_Escape) << true << 0;
    // Enter presses the default button, Ok, wherever the focus is; Space on the picture, which
    // shows its focus, starts the browser.
    QTest::newRow("Enter on the picture") << "Picture1" << int(Qt::Key_Return) << true << 0;
    QTest::newRow("keypad Enter on the picture") << "Picture1" << int(Qt::Key_Enter) << true << 0;
    QTest::newRow("Space on the picture") << "Picture1" << int(Qt::Key_Space) << false << 1;
    QTest::newRow("Enter in the text") << "Text1" << int(Qt::Key_Return) << true << 0;
    QTest::newRow("keypad Enter in the text") << "Text1" << int(Qt::Key_Enter) << true << 0;
    // Here the key only types a space, so the box stays open and nothing is started.
    QTest::newRow("Space in the text") << "Text1" << int(Qt::Key_Space) << false << 0;
}

// Presses one key on one control and checks both effects, so a key that closes the box and also
// starts the browser would fail.
void tst_About::keyboard()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(int, browserStarts);
    int starts = 0;
    // Counts the requests instead of starting a process. Returning true reports success, so the
    // box has no reason to turn to the desktop or to show a message.
    Program::setStartHandler([&](const Program::StartRequest &) {
        ++starts;
        return true;
    });
    program.start();
    // QPointer turns null when the box is deleted, so the checks below do not touch a dead object.
    QPointer<About> box = shownBox();
    // Only the active window can hold the keyboard focus, so the box has to be active before
    // setFocus() is of use.
    QApplication::setActiveWindow(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    auto *control = box->findChild<QWidget *>(focus);
    control->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), control);

    QTest::keyClick(control, Qt::Key(key));
    // The box may be deleted only after events have been processed, so the closing rows wait for
    // it; in the other rows it must still be there right after the key.
    if (closes)
        QTRY_VERIFY(!box);
    else
        QVERIFY(box && box->isVisible());
    QCOMPARE(starts, browserStarts);
}

// The same keys as in keyboard(), but without choosing a control first: only Space starts the
// browser, and the other three close the box.
void tst_About::keysAsTheBoxOpens_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("browserStarts");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true << 0;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true << 0;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << true << 0;
    QTest::newRow("Space") << int(Qt::Key_Space) << false << 1;
}

// The keys a user presses in the box as it comes up, with the focus where it starts: on the
// picture, first in the tab order, which shows its focus frame.
void tst_About::keysAsTheBoxOpens()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(int, browserStarts);
    int starts = 0;
    // Counts the starts and reports success, so neither the desktop nor a message comes into play.
    Program::setStartHandler([&](const Program::StartRequest &) {
        ++starts;
        return true;
    });
    program.start();
    QPointer<About> box = shownBox();
    QApplication::setActiveWindow(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    // Being the default button is what lets Enter reach Ok while the focus is on the picture.
    QVERIFY(box->Command1->isDefault());
    QTRY_COMPARE(QApplication::focusWidget(), box->Picture1);
    // The control with the first focus tells a screen reader what it is for.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(box->Picture1);
    QVERIFY(read);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Visit the maker's web site"));
    // The picture is grabbed with and without the focus; equal images would mean that the user
    // cannot see where the key will go.
    const QImage focused = box->Picture1->grab().toImage();
    box->Picture1->clearFocus();
    QVERIFY(box->Picture1->grab().toImage() != focused);
    // The focus goes back to the picture before the key is sent, since the comparison above took
    // it away.
    box->Picture1->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box->Picture1);

    QTest::keyClick(box->Picture1, Qt::Key(key));
    if (closes)
        QTRY_VERIFY(!box);
    else
        QVERIFY(box && box->isVisible());
    QCOMPARE(starts, browserStarts);
    QVERIFY(program.messages.isEmpty());
}

// Grabs the same control with and without the focus, so the two images can differ only by what the
// focus adds.
void tst_About::pictureShowsTheFocus()
{
    program.start();
    About *box = shownBox();
    QApplication::setActiveWindow(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    // The focus must first leave the picture, where it starts when the box opens, or both images
    // would show it.
    box->Command1->setFocus();
    QTRY_VERIFY(!box->Picture1->hasFocus());
    const QImage without = box->Picture1->grab().toImage();
    box->Picture1->setFocus();
    QTRY_VERIFY(box->Picture1->hasFocus());
    const QImage with = box->Picture1->grab().toImage();
    QVERIFY(with != without);
    // The focus frame leaves the picture whole, in the middle.
    const QImage picture = box->Picture1->Picture();
    // The space around the picture is halved to find its top-left corner. Integer division puts an
    // odd pixel on the far side: 33 spare pixels give an offset of 16.
    const QSize room = box->Picture1->size() - picture.size();
    const QPoint origin(room.width() / 2, room.height() / 2);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Only fully opaque pixels are compared, because the background shows through the
            // others.
            if (qAlpha(picture.pixel(x, y)) == 255)
                QCOMPARE(with.pixel(origin + QPoint(x, y)), picture.pixel(x, y));
        }
    }
}

// The text is compared at its fixed places: the first three lines and the address at the end.
void tst_About::text1ShowsTheMakerAndIsEditable()
{
    program.start();
    About *box = shownBox();
    const QStringList lines = box->Text1->toPlainText().split(QLatin1Char('\n'));
    // Checked before the lines are taken by index, and it keeps the last line apart from the first
    // three.
    QVERIFY(lines.size() >= 5);
    QCOMPARE(lines.at(0), QStringLiteral("Tarmicon Text Editor v 1.0"));
    QCOMPARE(lines.at(1), QString());
    QCOMPARE(lines.at(2), QStringLiteral("Tarmicon"));
    QVERIFY(lines.last().contains(QLatin1String("@tarmicon.example")));
    QVERIFY(!box->Text1->isReadOnly());
    QCOMPARE(box->Text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// Starts at the picture and presses Tab three times, so the last step also proves that the order
// wraps round.
void tst_About::tabOrderIsPictureTextOk()
{
    program.start();
    About *box = shownBox();
    QApplication::setActiveWindow(box);
    QVERIFY(QTest::qWaitForWindowActive(box));
    QTRY_COMPARE(QApplication::focusWidget(), box->Picture1);
    const QList<QWidget *> order {box->Text1, box->Command1, box->Picture1};
    for (QWidget *next : order) {
        // The key goes to whichever control has the focus now. The second step therefore also
        // shows that Tab leaves the text box and does not type a tab into it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// Ok has two stages: the box is off the screen when the click returns, and its object is deleted
// at that moment or soon after.
void tst_About::okHidesThenUnloadsAndEditsAreNotKept()
{
    program.start();
    About *box = shownBox();
    const QString original = box->Text1->toPlainText();
    box->Text1->setFocus();
    QTest::keyClicks(box->Text1, QStringLiteral("changed"));
    // Makes sure that the typing took effect; without it the comparison at the end would prove
    // nothing.
    QVERIFY(box->Text1->toPlainText() != original);

    QPointer<About> loaded = box;
    QTest::mouseClick(box->Command1, Qt::LeftButton);
    // Does not wait: the box must already be gone or hidden when the click returns. The deletion
    // is awaited on the next line.
    QVERIFY(!loaded || !loaded->isVisible());
    QTRY_VERIFY(!loaded);
    QVERIFY(!About::instance());

    // A new box is built after the old one was deleted, so it shows the starting text and not the
    // typed one.
    About *again = shownBox();
    QCOMPARE(again->Text1->toPlainText(), original);
}

// close() sends the same close event as the title bar's button, and the box must then be deleted
// and not only hidden.
void tst_About::closeBoxUnloads()
{
    program.start();
    QPointer<About> box = shownBox();
    box->close();
    QTRY_VERIFY(!box);
    QVERIFY(!About::instance());
}

// Two controls lead to the web address and must behave alike.
void tst_About::clickStartsTheBrowser_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("the web address") << "Label2";
    QTest::newRow("the picture") << "Picture1";
}

// Sets no start handler, so a process is started and the script reports what it received.
void tst_About::clickStartsTheBrowser()
{
#ifndef Q_OS_UNIX
    QSKIP("The stand-in browser is a shell script");
#endif
    QFETCH(QString, control);
    // Both helpers are made before the program starts, so PATH and the URL handlers are in place
    // before the click.
    StandInBrowser browser;
    UrlRecorder desktop;
    program.start();
    About *box = shownBox();

    QTest::mouseClick(box->findChild<QWidget *>(control), Qt::LeftButton, {},
        centreOf(box->findChild<QWidget *>(control)));
    // The script runs as a process of its own, so its file is awaited. The leading 1 shows that
    // the address came as a single argument.
    QTRY_COMPARE(readFile(browser.arguments()), QByteArray("1\nhttp://tarmicon.example/\n"));
    // The desktop is only the second choice, so a browser that did start must leave the recorder
    // empty.
    QVERIFY(desktop.opened.isEmpty());
    QVERIFY(program.messages.isEmpty());
    QVERIFY(box->isVisible());
}

// Lets the start fail and checks that the same address then goes to the desktop.
void tst_About::browserFallsBackToTheDesktop()
{
    QList<Program::StartRequest> started;
    // Returning false reports that the program could not be started, which sends the box to its
    // fallback.
    Program::setStartHandler([&](const Program::StartRequest &request) {
        started << request;
        return false;
    });
    UrlRecorder desktop;
    program.start();
    About *box = shownBox();

    QTest::mouseClick(box->Label2, Qt::LeftButton, {}, centreOf(box->Label2));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().program, QStringLiteral("iexplore.exe"));
    QCOMPARE(started.first().arguments, QStringList {About::WebAddress});
    QCOMPARE(started.first().windowStyle, int(Program::NormalFocus));
    // Comparing the whole list also shows that the desktop was asked just once.
    QCOMPARE(desktop.opened, QList<QUrl> {QUrl(About::WebAddress)});
    QVERIFY(program.messages.isEmpty());
}

// When the start and the desktop both fail, the user gets one message that names the address, and
// the box stays open.
void tst_About::noBrowserAtAllGivesAMessage()
{
    Program::setStartHandler([](const Program::StartRequest &) { return false; });
    program.start();
    // The answer is queued before the click because the message comes up during it: the checks
    // below read it without waiting.
    program.messageAnswers << MessageBoxes::Ok;
    About *box = shownBox();

    // The offscreen platform opens no addresses, as a system without a desktop browser.
    QTest::mouseClick(box->Picture1, Qt::LeftButton, {}, centreOf(box->Picture1));
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages.first().buttons, int(MessageBoxes::OkExclamation));
    QCOMPARE(program.messages.first().title, QStringLiteral("MDI"));
    QVERIFY(program.messages.first().prompt.contains(About::WebAddress));
    QVERIFY(!program.unexpectedDialog);
    QVERIFY(box->isVisible());
}

// The columns say whether xdg-open exists, what $BROWSER holds, which handler xdg-mime prints,
// which browser script is on PATH and what the answer must be.
void tst_About::browserIsLookedForAsXdgOpenDoes_data()
{
    QTest::addColumn<bool>("opener");
    QTest::addColumn<QByteArray>("browserVariable");
    QTest::addColumn<QByteArray>("handler");
    QTest::addColumn<QString>("browserOnPath");
    QTest::addColumn<bool>("known");
    QTest::newRow("nothing") << true << QByteArray() << QByteArray() << "" << false;
    // This row offers the three other signs of a browser and still expects no, so xdg-open is
    // required whatever else is there.
    QTest::newRow("no xdg-open") << false << QByteArray("firefox") << QByteArray("firefox.desktop")
                                 << "firefox" << false;
    // This row and the next two offer one sign each beside xdg-open, so any one is enough. No
    // script named w3m is made, so here the variable alone decides.
    QTest::newRow("$BROWSER") << true << QByteArray("w3m") << QByteArray() << "" << true;
    QTest::newRow("a handler of web addresses")
        << true << QByteArray() << QByteArray("firefox-esr.desktop") << "" << true;
    QTest::newRow("a fallback browser")
        << true << QByteArray() << QByteArray() << "x-www-browser" << true;
}

// What decides, under X11 and Wayland, whether the box reports that no browser could be started
// (Qt would report success once xdg-open has started).
void tst_About::browserIsLookedForAsXdgOpenDoes()
{
#ifndef Q_OS_UNIX
    QSKIP("xdg-open is a freedesktop program; the stand-ins are shell scripts");
#else
    QFETCH(bool, opener);
    QFETCH(QByteArray, browserVariable);
    QFETCH(QByteArray, handler);
    QFETCH(QString, browserOnPath);
    QFETCH(bool, known);
    QTemporaryDir bin;
    // Writes a shell script into the temporary folder and makes it executable, so that a search
    // through PATH accepts it as a program.
    const auto script = [&](const QString &name, const QByteArray &body) {
        const QString path = bin.filePath(name);
        writeFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // The script ends with a failure status, yet three rows expect a known browser, so such a
    // failure must not count against it.
    if (opener)
        script(QStringLiteral("xdg-open"), "exit 3\n");
    // Prints the row's handler whatever it is asked; in a row without one it prints an empty line.
    script(QStringLiteral("xdg-mime"), "echo '" + handler + "'\n");
    if (!browserOnPath.isEmpty())
        script(browserOnPath, "exit 0\n");
    // Saved here and restored before the result is compared, because a failing QCOMPARE leaves the
    // function at once.
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldBrowser = qgetenv("BROWSER");
    // Only the stand-ins: their shell is named by its full path.
    qputenv("PATH", bin.path().toLocal8Bit());
    // Set in every row, to an empty value if need be, so that the BROWSER of the machine running
    // the test has no say.
    qputenv("BROWSER", browserVariable);
    const bool found = Program::WebBrowserKnown();
    qputenv("PATH", oldPath);
    qputenv("BROWSER", oldBrowser);
    QCOMPARE(found, known);
#endif
}

// Press and release both happen on the picture; only the way between them tells a drag from a
// click.
void tst_About::draggingThePictureIsNoClick()
{
    int starts = 0;
    Program::setStartHandler([&](const Program::StartRequest &) {
        ++starts;
        return true;
    });
    program.start();
    About *box = shownBox();
    QVERIFY(!box->Picture1->DragIcon().isNull());
    QCOMPARE(box->Picture1->Picture().size(), QSize(32, 32));

    QTest::mousePress(box->Picture1, Qt::LeftButton, {}, QPoint(5, 5));
    // Three times the drag distance is clearly beyond the threshold: with a distance of 10 the
    // pointer goes from x 5 to x 35.
    QTest::mouseMove(box->Picture1, QPoint(5 + 3 * QApplication::startDragDistance(), 5));
    QTest::mouseRelease(box->Picture1, Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(starts, 0);

    // A plain click at the place of the release does count, so the zero above comes from the drag
    // and not from a dead spot.
    QTest::mouseClick(box->Picture1, Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(starts, 1);
}

// The box is a top-level window of its own, so ending the program has to close and delete it as
// well as the frame.
void tst_About::endingTheProgramClosesTheBox()
{
    frmMDI *frame = program.start();
    QPointer<About> box = shownBox();
    frame->mnuFExit->trigger();
    QTRY_VERIFY(!box);
}

// Supplies main() with a QApplication. The .moc file has to be included because classes with
// Q_OBJECT are defined in this source file.
QTEST_MAIN(tst_About)
#include "tst_about.moc"
