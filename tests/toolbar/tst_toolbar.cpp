/*
 * Tests the frame's toolbar strip inside the running program: where its buttons and hidden picture
 * holders stand, how a button swaps pictures under the mouse, and how the Options menus hide and
 * show the strip. Each test starts the program through the one shared fixture and finds controls
 * by name, and cleanup() ends the program again, so no widget pointer may be kept from one test to
 * the next. A button's state is judged by comparing its picture with that of the holder named
 * after it with Up or Dn added.
 */
#include "ProgramFixture.h"
#include "ToolbarImages.h"

#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/Twips.h"

#include <QApplication>
#include <QFrame>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// The order matters: clickLeavesTheFocusInTheDocument skips the first two names to get Cut, Copy
// and Paste.
const QStringList ButtonNames {
    "imgFileNewButton", "imgFileOpenButton", "imgCutButton", "imgCopyButton", "imgPasteButton"};

bool shows(ImageControl *button, const QString &holder)
{
    // The holder must exist, since image() returns null for a name it does not find.
    return button->Picture() == image(holder)->Picture();
}

// The position of `control` in twips from the top left of the strip's client area.
QPoint designPosition(QWidget *control)
{
    // Counting from the contents rectangle leaves out the border of the strip, so the first button
    // stands at 0.
    const QPoint pixels = control->pos() - frmMDI::instance()->picToolbar->contentsRect().topLeft();
    return {Twips::fromPixels(pixels.x()), Twips::fromPixels(pixels.y())};
}

} // namespace

class tst_Toolbar : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void buttonsHaveTheirDesignPlaces_data();
    void buttonsHaveTheirDesignPlaces();
    void holdersAreHiddenBesideTheButtons();
    void pressShowsThePressedPicture_data();
    void pressShowsThePressedPicture();
    void dragOffAndBack_data();
    void dragOffAndBack();
    void outsideRule_data();
    void outsideRule();
    void moveOnlyFollowsTheLeftButtonAlone();
    void newButtonGrowsWhilePressed();
    void clickLeavesTheFocusInTheDocument();
    void lastDocumentClosingHidesTheEditButtons();
    void optionsMenuShowsTheStripVisibility();
    void frameToggleHidesAndShowsTheStrip();
    void documentToggleUpdatesTheFrameCheck();
    void frameToggleLeavesDocumentChecksUntilTheirMenuOpens();
    void toolbarItemWorksFromTheKeyboard();

private:
    ProgramFixture program;
};

void tst_Toolbar::cleanup()
{
    // Qt Test calls this after every test function and every data row, including those that
    // failed. The program ends first, so that any window still visible afterwards is a leak.
    program.end();
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

void tst_Toolbar::buttonsHaveTheirDesignPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    // Cut, Copy and Paste start 360 twips apart but are 375 wide, so neighbours overlap by 15
    // twips, one pixel. Open ends at 720, which leaves a gap of 120 twips, or 8 pixels, before
    // Cut.
    QTest::newRow("New") << "imgFileNewButton" << 0 << 360;
    QTest::newRow("Open") << "imgFileOpenButton" << 360 << 360;
    QTest::newRow("Cut") << "imgCutButton" << 840 << 375;
    QTest::newRow("Copy") << "imgCopyButton" << 1200 << 375;
    QTest::newRow("Paste") << "imgPasteButton" << 1560 << 375;
}

void tst_Toolbar::buttonsHaveTheirDesignPlaces()
{
    QFETCH(QString, name);
    QFETCH(int, left);
    QFETCH(int, width);

    program.start();
    ImageControl *button = image(name);
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QCOMPARE(designPosition(button), QPoint(left, 0));
    QCOMPARE(button->Width(), width);
    QCOMPARE(button->Height(), 330);
    // The control is exactly as large as its picture, so nothing is stretched or cut off.
    QCOMPARE(button->size(), button->Picture().size());
    QVERIFY(!button->Picture().isNull());
    QVERIFY(shows(button, name + "Up"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

void tst_Toolbar::holdersAreHiddenBesideTheButtons()
{
    program.start();
    const QList<std::pair<QString, int>> holders {
        {"imgFileNewButtonUp", 360},
        {"imgFileNewButtonDn", 375},
        {"imgFileOpenButtonUp", 360},
        {"imgFileOpenButtonDn", 360},
        {"imgCutButtonUp", 375},
        {"imgCutButtonDn", 375},
        {"imgCopyButtonUp", 375},
        {"imgCopyButtonDn", 375},
        {"imgPasteButtonUp", 375},
        {"imgPasteButtonDn", 375},
    };
    // The holders start 360 twips apart whatever their width, so the tenth stands at 2040 + 9 *
    // 360 = 5280.
    int left = 2040;
    for (const auto &[name, width] : holders) {
        ImageControl *holder = image(name);
        QVERIFY2(holder, qPrintable(name));
        // isHidden() tells that the holder itself is hidden; isVisible() would also be false if
        // just the strip around it were.
        QVERIFY(holder->isHidden());
        QCOMPARE(designPosition(holder), QPoint(left, 0));
        QCOMPARE(holder->Width(), width);
        QCOMPARE(holder->Height(), 330);
        left += 360;
    }
    QCOMPARE(designPosition(image("imgPasteButtonDn")).x(), 5280);
}

void tst_Toolbar::pressShowsThePressedPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    for (const QString &name : ButtonNames) {
        QTest::addRow("%s left", qPrintable(name)) << name << Qt::LeftButton;
        QTest::addRow("%s right", qPrintable(name)) << name << Qt::RightButton;
    }
}

void tst_Toolbar::pressShowsThePressedPicture()
{
    QFETCH(QString, name);
    QFETCH(Qt::MouseButton, mouseButton);

    program.start();
    ImageControl *button = image(name);
    QSignalSpy clicks(button, &ImageControl::Click);
    QTest::mousePress(button, mouseButton, {}, QPoint(5, 5));
    QVERIFY(shows(button, name + "Dn"));
    QTest::mouseRelease(button, mouseButton, {}, QPoint(5, 5));
    QVERIFY(shows(button, name + "Up"));
    // Either button changes the picture, but a click comes from the left one alone.
    QCOMPARE(clicks.size(), mouseButton == Qt::LeftButton ? 1 : 0);
}

void tst_Toolbar::dragOffAndBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("off");
    // Between them the rows leave a button over each of its four sides.
    QTest::newRow("New off to the left") << "imgFileNewButton" << QPoint(-4, 10);
    QTest::newRow("Open off the top") << "imgFileOpenButton" << QPoint(10, -6);
    QTest::newRow("Cut off to the right") << "imgCutButton" << QPoint(40, 10);
    QTest::newRow("Copy off the bottom") << "imgCopyButton" << QPoint(10, 30);
    QTest::newRow("Paste off to the left") << "imgPasteButton" << QPoint(-10, 10);
}

void tst_Toolbar::dragOffAndBack()
{
    QFETCH(QString, name);
    QFETCH(QPoint, off);

    program.start();
    ImageControl *button = image(name);
    QSignalSpy clicks(button, &ImageControl::Click);

    // Leaving the button shows the released picture while the mouse button is still down, and a
    // release out there makes no click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseMove(button, off);
    QVERIFY(shows(button, name + "Up"));
    QTest::mouseRelease(button, Qt::LeftButton, {}, off);
    QVERIFY(shows(button, name + "Up"));
    QCOMPARE(clicks.size(), 0);

    // This time the pointer comes back before the release, so the pressed picture returns and the
    // button is clicked. The spy is not cleared in between, so its final count covers both rounds.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseMove(button, off);
    QVERIFY(shows(button, name + "Up"));
    QTest::mouseMove(button, QPoint(9, 9));
    QVERIFY(shows(button, name + "Dn"));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(9, 9));
    QVERIFY(shows(button, name + "Up"));
    QCOMPARE(clicks.size(), 1);
}

void tst_Toolbar::outsideRule_data()
{
    // The rows fix the pressed range as x from 1 to the width and y from 0 to the height, both
    // ends included. For Cut, 25 x 15 = 375 equals the width and is inside, while 26 x 15 = 390 is
    // past it. This is not the range for a click, which tst_imagecontrol ends one pixel earlier on
    // the right and at the bottom.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("pressed");
    // Pixels: 15 twips each. Cut is 25 x 22 pixels (375 x 330 twips).
    QTest::newRow("left edge x = 0 is outside") << "imgCutButton" << QPoint(0, 10) << false;
    QTest::newRow("one pixel in from the left") << "imgCutButton" << QPoint(1, 10) << true;
    QTest::newRow("left of the image") << "imgCutButton" << QPoint(-1, 10) << false;
    QTest::newRow("top edge y = 0 is inside") << "imgCutButton" << QPoint(10, 0) << true;
    QTest::newRow("above the image") << "imgCutButton" << QPoint(10, -1) << false;
    QTest::newRow("x = width is inside") << "imgCutButton" << QPoint(25, 10) << true;
    QTest::newRow("x beyond width") << "imgCutButton" << QPoint(26, 10) << false;
    QTest::newRow("y = height is inside") << "imgCutButton" << QPoint(10, 22) << true;
    QTest::newRow("y beyond height") << "imgCutButton" << QPoint(10, 23) << false;
    QTest::newRow("Open: x = width is inside") << "imgFileOpenButton" << QPoint(24, 10) << true;
    // Open stays 24 pixels wide when pressed, so x = 25 is off it, though the same x is still on
    // the wider New button below.
    QTest::newRow("Open: x beyond width") << "imgFileOpenButton" << QPoint(25, 10) << false;
    // While pressed the New button is 25 pixels wide.
    QTest::newRow("New pressed: x = 25 is inside") << "imgFileNewButton" << QPoint(25, 10) << true;
    QTest::newRow("New pressed: x = 26 is outside")
        << "imgFileNewButton" << QPoint(26, 10) << false;
}

void tst_Toolbar::outsideRule()
{
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(bool, pressed);

    program.start();
    ImageControl *button = image(name);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(button, at);
    // Comparing with both holders also shows that the two pictures differ; if they were alike, one
    // of these checks would fail.
    QCOMPARE(shows(button, name + "Dn"), pressed);
    QCOMPARE(shows(button, name + "Up"), !pressed);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
}

void tst_Toolbar::moveOnlyFollowsTheLeftButtonAlone()
{
    program.start();
    ImageControl *button = image("imgCopyButton");

    // A move with the right button alone has state 2 and is ignored: the button still looks
    // pressed when the pointer has left it, and the release is what restores the picture.
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseMove(button, QPoint(-5, 5));
    QVERIFY(shows(button, "imgCopyButtonDn"));
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(-5, 5));
    QVERIFY(shows(button, "imgCopyButtonUp"));

    // Left and right held together: the state is 3, so moving changes nothing.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseMove(button, QPoint(-5, 5));
    QVERIFY(shows(button, "imgCopyButtonDn"));
    // Letting go of one button is enough to show the released picture, although the left button is
    // still held.
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(-5, 5));
    QVERIFY(shows(button, "imgCopyButtonUp"));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-5, 5));
}

void tst_Toolbar::newButtonGrowsWhilePressed()
{
    program.start();
    ImageControl *button = image("imgFileNewButton");
    ImageControl *open = image("imgFileOpenButton");
    const int left = button->x();
    QCOMPARE(button->width(), 24);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(button->width(), 25);
    QCOMPARE(button->Width(), 375);
    QCOMPARE(button->x(), left);
    // New grows to the right and Open does not give way, so the pressed button reaches one pixel
    // into Open's place.
    QCOMPARE(open->x(), left + 24);
    // x = 0 counts as outside, so this move brings back the narrower released picture and the
    // width goes from 25 to 24.
    QTest::mouseMove(button, QPoint(0, 5));
    QCOMPARE(button->width(), 24);
    QTest::mouseMove(button, QPoint(5, 5));
    QCOMPARE(button->width(), 25);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 5));
    QCOMPARE(button->width(), 24);
}

void tst_Toolbar::clickLeavesTheFocusInTheDocument()
{
    frmMDI *frame = program.start();
    // A widget gets the keyboard focus only in the active window, so the frame is activated first
    // and the focus is then waited for.
    QApplication::setActiveWindow(frame);
    frmNotePad *document = program.activeDocument();
    document->setFocus();
    QTRY_VERIFY(document->Text1->hasFocus());
    for (const QString &name : ButtonNames.mid(2)) {
        QTest::mouseClick(image(name), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY2(document->Text1->hasFocus(), qPrintable(name));
    }
}

void tst_Toolbar::lastDocumentClosingHidesTheEditButtons()
{
    program.start();
    closeEveryDocument();
    for (const QString &name : ButtonNames) {
        // Every button other than New and Open needs a document, so those two alone stay visible.
        const bool editButton = name != "imgFileNewButton" && name != "imgFileOpenButton";
        QCOMPARE(image(name)->isVisible(), !editButton);
    }
}

void tst_Toolbar::optionsMenuShowsTheStripVisibility()
{
    frmMDI *frame = program.start();
    frmNotePad *document = program.activeDocument();
    // The check marks start clear although the strip is visible. They are brought up to date when
    // their menu opens, so a mark says nothing about the strip before that.
    QVERIFY(!frame->mnuOToolbar->isChecked());
    QVERIFY(!document->mnuOToolbar->isChecked());

    dropDown(document->mnuOptions);
    QVERIFY(document->mnuOToolbar->isChecked());
    dropDown(frame->mnuOptions);
    QVERIFY(frame->mnuOToolbar->isChecked());

    // Hiding the strip directly goes round the menu items, so the marks can change only by being
    // read again as each menu opens.
    frame->picToolbar->hide();
    dropDown(document->mnuOptions);
    QVERIFY(!document->mnuOToolbar->isChecked());
    dropDown(frame->mnuOptions);
    QVERIFY(!frame->mnuOToolbar->isChecked());
}

void tst_Toolbar::frameToggleHidesAndShowsTheStrip()
{
    frmMDI *frame = program.start();
    closeEveryDocument();
    // The top of the document area shows whether the layout really gives up the strip's space and
    // takes it back. The layout may follow after the toggle, so both changes are waited for.
    const int workspaceTop = frame->workspace()->y();

    // Opening the menu sets the mark to match the visible strip. The mark is clear after the
    // start, so without this the trigger would set it instead of clearing it.
    dropDown(frame->mnuOptions);
    frame->mnuOToolbar->trigger();
    QVERIFY(!frame->mnuOToolbar->isChecked());
    QVERIFY(frame->picToolbar->isHidden());
    QTRY_VERIFY(frame->workspace()->y() < workspaceTop);

    dropDown(frame->mnuOptions);
    QVERIFY(!frame->mnuOToolbar->isChecked());
    frame->mnuOToolbar->trigger();
    QVERIFY(frame->mnuOToolbar->isChecked());
    QVERIFY(frame->picToolbar->isVisible());
    QTRY_COMPARE(frame->workspace()->y(), workspaceTop);
}

void tst_Toolbar::documentToggleUpdatesTheFrameCheck()
{
    frmMDI *frame = program.start();
    frmNotePad *document = program.activeDocument();

    dropDown(document->mnuOptions);
    document->mnuOToolbar->trigger();
    QVERIFY(!document->mnuOToolbar->isChecked());
    QVERIFY(!frame->mnuOToolbar->isChecked());
    QVERIFY(frame->picToolbar->isHidden());

    dropDown(document->mnuOptions);
    document->mnuOToolbar->trigger();
    QVERIFY(document->mnuOToolbar->isChecked());
    // This is the check that tells: the frame's mark was clear from the start and its menu is
    // never opened here, so it can be set only through the document's item.
    QVERIFY(frame->mnuOToolbar->isChecked());
    QVERIFY(frame->picToolbar->isVisible());
}

void tst_Toolbar::frameToggleLeavesDocumentChecksUntilTheirMenuOpens()
{
    frmMDI *frame = program.start();
    frmNotePad *document = program.activeDocument();
    dropDown(document->mnuOptions);
    QVERIFY(document->mnuOToolbar->isChecked());

    dropDown(frame->mnuOptions);
    frame->mnuOToolbar->trigger();
    QVERIFY(frame->picToolbar->isHidden());
    // The frame's item does not reach into the documents, so this mark is out of date until the
    // document's own menu opens.
    QVERIFY(document->mnuOToolbar->isChecked());

    dropDown(document->mnuOptions);
    QVERIFY(!document->mnuOToolbar->isChecked());
    // The mark was just refreshed to clear, so this trigger sets it and shows the strip, and the
    // frame's mark follows.
    document->mnuOToolbar->trigger();
    QVERIFY(frame->picToolbar->isVisible());
    QVERIFY(frame->mnuOToolbar->isChecked());
}

void tst_Toolbar::toolbarItemWorksFromTheKeyboard()
{
    frmMDI *frame = program.start();
    QApplication::setActiveWindow(frame);
    frmNotePad *document = program.activeDocument();
    document->setFocus();
    QTRY_VERIFY(document->Text1->hasFocus());

    // The first round hides the strip and the second shows it again, so the keys must work from
    // both states.
    for (bool visibleAfter : {false, true}) {
        // The key goes to the text box, as when a user is typing, and Alt+O has to reach the
        // document's menu from there. The menu is waited for, because T must be sent to the open
        // popup and not to the text.
        QTest::keyClick(document->Text1, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() == document->mnuOptions);
        QTest::keyClick(document->mnuOptions, Qt::Key_T);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(frame->picToolbar->isVisible(), visibleAfter);
        QCOMPARE(document->mnuOToolbar->isChecked(), visibleAfter);
        // The frame's mark must agree as well, though its own menu stays closed throughout.
        QCOMPARE(frame->mnuOToolbar->isChecked(), visibleAfter);
    }
}

QTEST_MAIN(tst_Toolbar)
#include "tst_toolbar.moc"
