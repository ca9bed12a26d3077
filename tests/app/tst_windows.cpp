/*
 * Checks how document windows, minimised icons, menus, dialogs and the toolbar behave in the
 * running program. A test starts the program, which opens one untitled document, adds more through
 * File > New where it needs them, acts through menu items, keys or the mouse, and then reads
 * geometry, focus and check marks. Places are compared in the coordinates of the workspace's
 * viewport, which gets smaller when a scroll bar appears. Activation, focus and layout may follow
 * through the event loop, so many checks poll instead of looking once.
 */
#include "ProgramFixture.h"
#include "QtTestInternals.h"

#include "about/About.h"
#include "about/ClickLabel.h"
#include "about/PictureBox.h"
#include "app/frmMDI.h"
#include "documents/model/DocumentTable.h"
#include "documents/model/ViewOptions.h"
#include "documents/window/EditCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Screen.h"
#include "platform/text/Clipboard.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/MessageBox.h"
#include "search/frmFind.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

// File > New of the active document, as a user chooses it.
frmNotePad *newDocument()
{
    // The document that is active before the command lends its menu; afterwards the new one is
    // active, so the frame is asked again.
    frmNotePad *active = frmMDI::instance()->activeDocument();
    active->mnuFNew->trigger();
    return frmMDI::instance()->activeDocument();
}

QList<QMdiSubWindow *> windowsOf(frmMDI *frame)
{
    // In the order of creation: the start-up document is index 0 and the newest is last, whichever
    // is active or on top.
    return frame->workspace()->subWindowList(QMdiArea::CreationOrder);
}

QRect workspaceRect(frmMDI *frame)
{
    // Begins at 0, 0 and ends where the scroll bars begin. A document window's geometry() is in
    // the same coordinates. Read it again after anything that may show or hide a bar.
    return frame->workspace()->viewport()->rect();
}

int titleBarHeight(QMdiSubWindow *window)
{
    QStyleOptionTitleBar option;
    // The style may work the height out from the window's font and state, which initFrom() copies
    // into the option.
    option.initFrom(window);
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
}

// Goes down into submenus and puts their items right after the item that opens them: a menu of A,
// B with C and D inside, and E gives A, B, C, D, E.
QList<QAction *> everyMenuItem(const QList<QMenu *> &menus)
{
    QList<QAction *> items;
    for (QMenu *menu : menus) {
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            items << action;
            if (action->menu())
                items << everyMenuItem({action->menu()});
        }
    }
    return items;
}

// The geometry of the message box shown next, which is then answered with its default button.
QRect messageBoxGeometry(const std::function<void()> &ask)
{
    QRect shown;
    // Must be queued before ask(), which does not return while the box is up. The timer then fires
    // inside the box's own event loop, where the box is the active modal widget. The geometry is
    // read before the click, because the click closes the box. The rectangle stays invalid if no
    // message box was found.
    QTimer::singleShot(0, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = box->frameGeometry();
        box->button(QMessageBox::Ok)->click();
    });
    ask();
    return shown;
}

} // namespace

class tst_Windows : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void cascadeKeepsTheWindowsUsable_data();
    void cascadeKeepsTheWindowsUsable();
    void tileLeavesTheMinimisedIconsUncovered();
    void workspaceScrollsToAWindowThatSticksOut();
    void newDocumentsAreStaggered();
    void staggerReturnsToTheTopLeft();
    void closingActivatesThePreviouslyUsedWindow();
    void ctrlF4ClosesTheActiveDocument();
    void separatorsArePlainLines();
    void frameSeparatorShowsWithoutRecentEntries();
    void closePromptTitleIsTheFrameCaptionWhileMaximised();
    void messageBoxesCentreOverTheFrame();
    void windowsShowTheProgramIcon();
    void toolbarButtonsSayWhatTheyDo_data();
    void toolbarButtonsSayWhatTheyDo();
    void aboutLinksShowAPointingHand();
    void fontMenuChecksTheCurrentFont();
    void minimisedIconsCanBeDragged();
    void iconsStayInViewWhenAScrollBarAppears_data();
    void iconsStayInViewWhenAScrollBarAppears();
    void secondFrameStartsBesideTheFirst();
    void arrangeIconsKeepsThemInView_data();
    void arrangeIconsKeepsThemInView();
    void cascadeAfterTileGivesTheSizesBack_data();
    void cascadeAfterTileGivesTheSizesBack();
    void minimisingTheActiveDocumentActivatesAnother();
    void switchKeysGoRoundTheDocuments_data();
    void switchKeysGoRoundTheDocuments();
    void anIconChosenIsRestored_data();
    void anIconChosenIsRestored();
    void noKeyReachesAnIcon();
    void everyDocumentAnIconIsReachedByKeys_data();
    void everyDocumentAnIconIsReachedByKeys();
    void uncheckedItemsDrawNoCheckBox();
    void fontMenuListsEachFamilyOnce();
    void dialogsHaveNoMinimiseOrMaximiseButton();
    void everyMenuShowsWithAMaximisedDocument_data();
    void everyMenuShowsWithAMaximisedDocument();

private:
    // One fixture serves all the tests of the class, so each of them starts the program and
    // cleanup() ends it.
    ProgramFixture program;
};

void tst_Windows::cleanup()
{
    program.end();
    // Takes away the font names that some tests put in, even when such a test failed half-way, so
    // that they don't fill the Font menu of the tests that follow.
    Screen::setFontsForTesting({});
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

void tst_Windows::cascadeKeepsTheWindowsUsable_data()
{
    QTest::addColumn<QSize>("frameSize");
    // An invalid size means that the frame is left as it starts. The test also picks its
    // expectation by this, since isValid() is false for QSize().
    QTest::newRow("design size") << QSize();
    QTest::newRow("roomy") << QSize(800, 600);
}

void tst_Windows::cascadeKeepsTheWindowsUsable()
{
    QFETCH(QSize, frameSize);
    frmMDI *frame = program.start();
    if (frameSize.isValid())
        frame->resize(frameSize);
    newDocument();
    frmNotePad *third = newDocument();
    // Taken before Cascade, which may change the sizes.
    const QSize designSize = third->size();

    third->mnuWCascade->trigger();
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    const QRect space = workspaceRect(frame);
    const bool roomy = frameSize.isValid();
    for (int i = 0; i < windows.size(); ++i) {
        auto *document = qobject_cast<frmNotePad *>(windows.at(i)->widget());
        // Big enough to type into: several lines of text, half the workspace or the design size.
        QVERIFY2(document->Text1->height() >= 4 * document->Text1->fontMetrics().lineSpacing(),
            qPrintable(QStringLiteral("window %1 is %2 px high").arg(i).arg(document->height())));
        // With room to spare, Cascade must leave the design size alone. In the small frame it may
        // shrink the windows, but then each has to lie whole inside the workspace.
        if (roomy)
            QCOMPARE(document->size(), designSize);
        else
            QVERIFY(space.contains(windows.at(i)->geometry()));
        if (i > 0) {
            // Each window has to stand both further right and further down than the one before it,
            // so that the caption and the left edge of the lower one can be reached.
            const QPoint step = windows.at(i)->pos() - windows.at(i - 1)->pos();
            QVERIFY(step.x() > 0 && step.y() > 0);
        }
    }
    QCOMPARE(windows.first()->pos(), QPoint(0, 0));
}

void tst_Windows::tileLeavesTheMinimisedIconsUncovered()
{
    frmMDI *frame = program.start();
    frame->resize(700, 500);
    newDocument();
    frmNotePad *third = newDocument();
    QMdiSubWindow *icon = windowsOf(frame).first();
    icon->showMinimized();

    third->mnuWTile->trigger();
    // Read after Tile has run, in case the command moves the icon as well.
    const QRect iconRect = icon->geometry();
    QVERIFY(workspaceRect(frame).contains(iconRect));
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    // Leaves out index 0, the icon; the other two windows are the tiled ones.
    for (QMdiSubWindow *window : windows.mid(1)) {
        QVERIFY(!window->geometry().intersects(iconRect));
        QCOMPARE(window->width(), workspaceRect(frame).width());
    }
    // QRect::bottom() is the last row of pixels inside, hence the 1: a window 100 px high at 0 has
    // its bottom at 99, and an icon that touches it begins at 100. The tiles use the space down to
    // the icon and no further.
    QCOMPARE(windows.last()->geometry().bottom() + 1, iconRect.top());
}

void tst_Windows::workspaceScrollsToAWindowThatSticksOut()
{
    frmMDI *frame = program.start();
    QMdiArea *area = frame->workspace();
    QMdiSubWindow *first = windowsOf(frame).first();
    // The test needs a start-up window that sticks out of the workspace at the design size. It
    // stops here if changed sizes make the window fit.
    QVERIFY(!workspaceRect(frame).contains(first->geometry()));
    QScrollBar *across = area->horizontalScrollBar();
    QScrollBar *down = area->verticalScrollBar();
    QTRY_VERIFY(across->isVisible() && down->isVisible());

    // Scrolled to their ends, the bars bring the window's lower right corner into view.
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    QTRY_VERIFY(workspaceRect(frame).contains(first->geometry().bottomRight()));

    // Once the window fits again, the bars go.
    frame->resize(800, 600);
    // QMdiArea scrolls by moving its windows, so without going back to 0 the window would still
    // stick out at the top left and keep the bars.
    across->setValue(0);
    down->setValue(0);
    QTRY_VERIFY(!across->isVisible() && !down->isVisible());
}

void tst_Windows::newDocumentsAreStaggered()
{
    frmMDI *frame = program.start();
    const QSize designSize = program.activeDocument()->size();
    newDocument();
    newDocument();
    newDocument();
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    QCOMPARE(windows.size(), 4);
    QCOMPARE(windows.first()->pos(), QPoint(0, 0));
    // One title bar's height, both across and down. With a height of 24 the four windows stand at
    // 0, 24, 48 and 72, so each caption below stays in sight.
    const int step = titleBarHeight(windows.first());
    for (int i = 1; i < windows.size(); ++i) {
        QCOMPARE(windows.at(i)->pos(), windows.at(i - 1)->pos() + QPoint(step, step));
        // The stagger must not shrink the windows, even where they reach beyond the small frame's
        // workspace.
        QCOMPARE(windows.at(i)->widget()->size(), designSize);
    }
}

void tst_Windows::staggerReturnsToTheTopLeft()
{
    frmMDI *frame = program.start();
    frame->resize(900, 700);
    // Twenty more make 21 windows, more than one stagger can hold in this frame, so some window
    // has to begin again at the top left.
    for (int i = 0; i < 20; ++i)
        newDocument();
    // Every window fits: no scroll bars.
    QTRY_VERIFY(!frame->workspace()->verticalScrollBar()->isVisible());
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    int wrapped = 0;
    for (int i = 1; i < windows.size(); ++i) {
        QVERIFY(workspaceRect(frame).contains(windows.at(i)->geometry()));
        // A window either returns to 0, 0 or stands lower than the one before it. The count starts
        // from index 1 because the first window is at 0, 0 anyway.
        if (windows.at(i)->pos() == QPoint(0, 0))
            ++wrapped;
        else
            QVERIFY(windows.at(i)->pos().y() > windows.at(i - 1)->pos().y());
    }
    QVERIFY(wrapped >= 1);
}

void tst_Windows::closingActivatesThePreviouslyUsedWindow()
{
    frmMDI *frame = program.start();
    frmNotePad *second = newDocument();
    frmNotePad *third = newDocument();
    QMdiArea *area = frame->workspace();
    // Activating both in turn fixes the order of use: the third last, the second before it. Going
    // on to the next window in the order of creation would wrap to the start-up document, so the
    // two rules give different results.
    area->setActiveSubWindow(second->subWindow());
    area->setActiveSubWindow(third->subWindow());

    third->mnuFClose->trigger();
    QTRY_COMPARE(program.activeDocument(), second);
    QCOMPARE(frame->menuBar()->actions().first(), second->mnuFile->menuAction());
    // What is typed next goes into it.
    QTRY_COMPARE(QApplication::focusWidget(), second->Text1);
}

void tst_Windows::ctrlF4ClosesTheActiveDocument()
{
    frmMDI *frame = program.start();
    frmNotePad *second = newDocument();
    QTest::keyClick(second->Text1, Qt::Key_F4, Qt::ControlModifier);
    // A closed window is deleted through a deferred event. Delivering it now takes the window out
    // of the workspace's list before the list is counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(DocStates[2].Closed);
    QCOMPARE(windowsOf(frame).size(), 1);
    QVERIFY(!DocStates[1].Closed);
}

void tst_Windows::separatorsArePlainLines()
{
    frmMDI *frame = program.start();
    QList<QAction *> items = everyMenuItem({frame->mnuFile, frame->mnuOptions, frame->H});
    items << everyMenuItem(program.activeDocument()->menus());
    // Dropping the menu down can add items, so its items are collected once more afterwards.
    dropDown(program.activeDocument()->mnuFile);
    items << program.activeDocument()->mnuFile->actions();
    int separators = 0;
    for (QAction *item : std::as_const(items)) {
        if (item->isSeparator()) {
            ++separators;
            // A style may draw a separator that has text as a heading and not as a line, so the
            // text must be empty.
            QCOMPARE(item->text(), QString());
        }
    }
    // A lower bound, to show that the loop met separators at all. Those of the File menu may be
    // counted twice.
    QVERIFY(separators >= 5);
}

void tst_Windows::frameSeparatorShowsWithoutRecentEntries()
{
    frmMDI *frame = program.start();
    // With no document open, the menu bar is left to the frame's own menus.
    closeEveryDocument();
    QMenu *menu = frame->mnuFile;
    QVERIFY(!frame->mnuRecentFile[1]->isVisible());
    // QMenu folds away a separator that has no visible item after it, and the recent entries are
    // hidden here. The menu is really shown, so that the rectangles are those of its laid-out
    // state; a folded separator would have no height.
    menu->popup(frame->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QRect separator = menu->actionGeometry(frame->mnuSeparator);
    const QRect exit = menu->actionGeometry(frame->mnuFExit);
    menu->hide();
    QVERIFY(separator.height() > 0);
    QVERIFY(separator.top() >= exit.bottom());
}

void tst_Windows::closePromptTitleIsTheFrameCaptionWhileMaximised()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    document->subWindow()->showMaximized();
    QTest::keyClicks(document->Text1, QStringLiteral("kept"));
    // Cancel leaves the document open, so the title can be checked and the document is still there
    // afterwards.
    program.messageAnswers.enqueue(MessageBoxes::Cancel);

    document->mnuFClose->trigger();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages.first().title, QStringLiteral("Tarmicon MDI Text Editor"));
    QVERIFY(!DocStates[1].Closed);
    // No further answer is queued, so the change mark is taken off before cleanup() ends the
    // program.
    DocStates[1].Modified = false;
}

void tst_Windows::messageBoxesCentreOverTheFrame()
{
    frmMDI *frame = program.start();
    frame->move(20, 30);
    // The fixture otherwise answers messages itself, and there would be no box on the screen to
    // measure.
    program.useRealMessageBoxes();

    // Right after another window went, as after a file dialog, no window is active.
    About::ShowAbout();
    QVERIFY(QTest::qWaitForWindowExposed(About::instance()));
    About::instance()->Command1->click();
    QCoreApplication::processEvents();
    // This is the case under test: with no active window to stand over, the box has to find the
    // frame by itself.
    QVERIFY(!QApplication::activeWindow());
    const QRect box = messageBoxGeometry([] { MessageBox(QStringLiteral("Something to say")); });
    QVERIFY(box.isValid());
    const QPoint offset = box.center() - frame->frameGeometry().center();
    // manhattanLength() adds up both directions, so 2 px across and 2 px down just pass. That
    // leaves room for rounding when two rectangles are centred.
    QVERIFY2(offset.manhattanLength() <= 4,
        qPrintable(QStringLiteral("the box is %1, %2 px off the frame's centre")
                       .arg(offset.x())
                       .arg(offset.y())));

    // A message from another window of the program stands over that window.
    About::ShowAbout();
    About *about = About::instance();
    // Moved before the message is asked, so the box has to follow the window's present place.
    about->move(400, 300);
    // Waits until the window is active, not just shown as above, because the message must come
    // from the active window.
    QVERIFY(QTest::qWaitForWindowActive(about));
    const QRect overAbout
        = messageBoxGeometry([] { MessageBox(QStringLiteral("Something about it")); });
    QVERIFY((overAbout.center() - about->frameGeometry().center()).manhattanLength() <= 4);
}

void tst_Windows::windowsShowTheProgramIcon()
{
    frmMDI *frame = program.start();
    frmNotePad *second = newDocument();
    // Images of different pixel formats compare as unequal, so both sides are brought to the same
    // one first.
    const QImage programIcon
        = QImage(QStringLiteral(":/resources/pelwick.png")).convertToFormat(QImage::Format_ARGB32);
    for (QWidget *window :
        {static_cast<QWidget *>(frame), static_cast<QWidget *>(second->subWindow())}) {
        const QIcon icon = window->windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(programIcon.size()).toImage().convertToFormat(QImage::Format_ARGB32),
            programIcon);
        // Every size the icon is drawn in, each its own picture, for the desktop to choose from.
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY(sizes.contains(programIcon.size()));
        for (int size : {16, 22, 24, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            const QImage drawn
                = QImage(QStringLiteral(":/resources/icons/pelwick-%1.png").arg(size))
                      .convertToFormat(QImage::Format_ARGB32);
            // Asked for at a size the icon has, the picture comes back unscaled and can be
            // compared pixel by pixel.
            QCOMPARE(
                icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
                drawn);
        }
    }
}

void tst_Windows::toolbarButtonsSayWhatTheyDo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("says");
    QTest::newRow("New") << "imgFileNewButton"
                         << "New";
    QTest::newRow("Open") << "imgFileOpenButton"
                          << "Open";
    QTest::newRow("Cut") << "imgCutButton"
                         << "Cut";
    QTest::newRow("Copy") << "imgCopyButton"
                          << "Copy";
    QTest::newRow("Paste") << "imgPasteButton"
                           << "Paste";
}

void tst_Windows::toolbarButtonsSayWhatTheyDo()
{
    QFETCH(QString, name);
    QFETCH(QString, says);
    frmMDI *frame = program.start();
    auto *button = frame->picToolbar->findChild<ImageControl *>(name);
    QVERIFY(button);

    const QPoint middle = button->rect().center();
    // Sent straight to the button, which spares the wait for the pointer to rest. The event
    // carries the same point twice, in the button's coordinates and in those of the screen.
    QHelpEvent help(QEvent::ToolTip, middle, button->mapToGlobal(middle));
    QCoreApplication::sendEvent(button, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), says);
    // Hidden again, so that the next row does not find this tip still visible and read its text.
    QToolTip::hideText();

    // This is what a screen reader is given: the picture has to present itself as a button, named
    // with the same word as its tip.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), says);
}

void tst_Windows::aboutLinksShowAPointingHand()
{
    program.start();
    About::ShowAbout();
    About *box = About::instance();
    QCOMPARE(box->Label2->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(box->Picture1->cursor().shape(), Qt::PointingHandCursor);
    // The counterpart: a label that is no link keeps the arrow, so the hand belongs to the links
    // and not to the whole window.
    QCOMPARE(box->Label1->cursor().shape(), Qt::ArrowCursor);
}

void tst_Windows::fontMenuChecksTheCurrentFont()
{
    // A fixed list makes the indexes below independent of the fonts installed: item 0 is
    // Liberation Serif and item 2 is DejaVu Sans Mono.
    Screen::setFontsForTesting({QStringLiteral("Liberation Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Mono")});
    program.start();
    frmNotePad *document = program.activeDocument();
    // Drops down the outer menu and then the inner one before reading the marks. Because it
    // gathers every checked family, comparing with a list of one also shows that no second item is
    // checked.
    auto checkedFonts = [document] {
        dropDown(document->mnuOptions);
        dropDown(document->mnuFont);
        QStringList checked;
        for (QAction *item : std::as_const(document->mnuFontName)) {
            if (item->isChecked())
                checked << item->data().toString();
        }
        return checked;
    };
    // QFontInfo gives the family that is really used, which can differ from the one the font asks
    // for.
    QCOMPARE(checkedFonts(), QStringList {QFontInfo(document->Text1->font()).family()});

    document->mnuFontName[2]->trigger();
    QCOMPARE(checkedFonts(), QStringList {QStringLiteral("DejaVu Sans Mono")});
    document->mnuFontName[0]->trigger();
    QCOMPARE(checkedFonts(), QStringList {QStringLiteral("Liberation Serif")});
}

void tst_Windows::minimisedIconsCanBeDragged()
{
    frmMDI *frame = program.start();
    newDocument();
    QMdiSubWindow *icon = windowsOf(frame).first();
    icon->showMinimized();
    QTRY_VERIFY(icon->isMinimized());
    const QPoint before = icon->pos();
    // By its caption, the pointer going through the steps on the screen while the icon follows.
    const auto drag = [icon](const QList<QPoint> &steps) {
        // A third of the way across and half-way down, to take hold of the caption and not of a
        // button.
        const QPoint caption(icon->width() / 3, icon->height() / 2);
        const QPoint start = icon->mapToGlobal(caption);
        QTest::mousePress(icon, Qt::LeftButton, {}, caption);
        // The steps are distances from the starting point on the screen, not from one another.
        // Each is turned into the icon's coordinates just before it is used, because the icon has
        // moved since the last one and the same screen point is now another local point.
        for (const QPoint &step : steps)
            QTest::mouseMove(icon, icon->mapFromGlobal(start + step));
        QTest::mouseRelease(icon, Qt::LeftButton, {}, icon->mapFromGlobal(start + steps.last()));
    };
    const QPoint by(60, -50);
    drag({QPoint(10, -10), by});
    // The pointer ends 60 right of and 50 above its start, and so must the icon. Adding up the
    // steps would give 70 and 60.
    QCOMPARE(icon->pos(), before + by);
    QVERIFY(icon->isMinimized());
    QVERIFY(workspaceRect(frame).contains(icon->geometry()));

    // Dragged past the view's edge it stops at the edge.
    drag({QPoint(0, 10), QPoint(0, 5000)});
    QCOMPARE(icon->geometry().bottom(), workspaceRect(frame).bottom());
    // Just the downward move is held back at the edge; across, the icon keeps the 60 px from the
    // first drag.
    QCOMPARE(icon->x(), before.x() + by.x());
}

void tst_Windows::iconsStayInViewWhenAScrollBarAppears_data()
{
    QTest::addColumn<bool>("across");
    QTest::newRow("across, beside the icons") << true;
    QTest::newRow("down, over the icons") << false;
}

// A window moved over the icons along the bottom until it sticks out of the workspace: the bar
// that appears shrinks the view, and the icons stay whole in it, above that window.
void tst_Windows::iconsStayInViewWhenAScrollBarAppears()
{
    QFETCH(bool, across);
    frmMDI *frame = program.start();
    frame->resize(800, 600);
    QMdiArea *area = frame->workspace();
    newDocument();
    newDocument();
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    const QList<QMdiSubWindow *> icons = windows.mid(1);
    for (QMdiSubWindow *icon : icons)
        icon->showMinimized();
    program.activeDocument()->mnuWArrange->trigger();
    // No bar may show yet, so that the one waited for below comes from moving the window.
    QVERIFY(!area->horizontalScrollBar()->isVisible() && !area->verticalScrollBar()->isVisible());

    QMdiSubWindow *open = windows.first();
    const QRect view = workspaceRect(frame);
    // Half of the window is left sticking out. In a view of 780 by 500, a window of 400 by 300
    // goes to 580, 200 and ends 200 px beyond the right edge, or to 0, 350 and ends 150 px below
    // the bottom. The first brings the bar along the bottom, the second the one at the side.
    open->move(across ? QPoint(view.width() - open->width() / 2, view.height() - open->height())
                      : QPoint(0, view.height() - open->height() / 2));
    // Activating a window raises it, so this puts it over the icons unless the program lifts them
    // again.
    area->setActiveSubWindow(open);
    QScrollBar *bar = across ? area->horizontalScrollBar() : area->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    for (QMdiSubWindow *icon : icons) {
        // The view is read anew at each try, because it shrinks when the bar appears and the icons
        // follow it.
        QTRY_VERIFY2(workspaceRect(frame).contains(icon->geometry()),
            qPrintable(QStringLiteral("an icon at %1,%2 lies outside the view of %3x%4")
                           .arg(icon->x())
                           .arg(icon->y())
                           .arg(workspaceRect(frame).width())
                           .arg(workspaceRect(frame).height())));
        const QList<QMdiSubWindow *> stacked = area->subWindowList(QMdiArea::StackingOrder);
        // The stacking order runs from the bottom up, so what comes after the icon lies above it.
        // Such a window may be another icon, or one that does not touch this icon.
        for (qsizetype above = stacked.indexOf(icon) + 1; above < stacked.size(); ++above)
            QVERIFY2(stacked.at(above)->isMinimized()
                    || !stacked.at(above)->geometry().intersects(icon->geometry()),
                qPrintable(
                    icon->windowTitle() + " lies under " + stacked.at(above)->windowTitle()));
    }
}

void tst_Windows::secondFrameStartsBesideTheFirst()
{
    frmMDI *frame = program.start();
    const QPoint own = frame->pos();
    // The first run is ended before the second frame is made. Its stored place then stands for the
    // place of a frame that is already open.
    program.end();
    frame = StartProgram(FramePlace::BesideAnother);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    // With a step of 0 the comparison below would pass for a frame put exactly on the old place.
    QVERIFY(step > 0);
    QCOMPARE(frame->pos(), own + QPoint(step, step));
}

void tst_Windows::arrangeIconsKeepsThemInView_data()
{
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QPoint>("openWindowAt");
    QTest::addColumn<bool>("across");
    QTest::addColumn<bool>("down");
    // The place of the one open window decides which bars appear. In a frame of 700 by 500,
    // starting at x 500 it sticks out to the right, and at y 300 it sticks out below. In 800 by
    // 600 it fits from 0, 0, and at the design size it sticks out both ways.
    QTest::newRow("both scroll bars") << QSize() << QPoint(0, 0) << true << true;
    QTest::newRow("across only") << QSize(700, 500) << QPoint(500, 0) << true << false;
    QTest::newRow("down only") << QSize(700, 500) << QPoint(0, 300) << false << true;
    QTest::newRow("no scroll bars") << QSize(800, 600) << QPoint(0, 0) << false << false;
}

void tst_Windows::arrangeIconsKeepsThemInView()
{
    QFETCH(QSize, frameSize);
    QFETCH(QPoint, openWindowAt);
    QFETCH(bool, across);
    QFETCH(bool, down);
    frmMDI *frame = program.start();
    if (frameSize.isValid())
        frame->resize(frameSize);
    QMdiArea *area = frame->workspace();
    newDocument();
    frmNotePad *third = newDocument();
    windowsOf(frame).first()->move(openWindowAt);
    QList<QMdiSubWindow *> icons = windowsOf(frame).mid(1);
    for (QMdiSubWindow *icon : icons)
        icon->showMinimized();

    // The document whose menu is used is itself an icon; the command still arranges the whole
    // workspace.
    third->mnuWArrange->trigger();
    // The bars are waited for first, since the view that the icons are compared with depends on
    // them.
    QTRY_COMPARE(area->horizontalScrollBar()->isVisible(), across);
    QTRY_COMPARE(area->verticalScrollBar()->isVisible(), down);
    // Seen whole in the workspace's view, and not under a bar: the view ends where the bars begin.
    for (QMdiSubWindow *icon : std::as_const(icons)) {
        QVERIFY2(workspaceRect(frame).contains(icon->geometry()),
            qPrintable(QStringLiteral("an icon at %1,%2 lies outside the view of %3x%4")
                           .arg(icon->x())
                           .arg(icon->y())
                           .arg(workspaceRect(frame).width())
                           .arg(workspaceRect(frame).height())));
    }
    // The first lies in the bottom left corner.
    QCOMPARE(icons.first()->geometry().bottomLeft(), workspaceRect(frame).bottomLeft());
}

void tst_Windows::cascadeAfterTileGivesTheSizesBack_data()
{
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<int>("documents");
    QTest::newRow("design size, three") << QSize() << 3;
    QTest::newRow("roomy, eight") << QSize(900, 700) << 8;
}

void tst_Windows::cascadeAfterTileGivesTheSizesBack()
{
    QFETCH(QSize, frameSize);
    QFETCH(int, documents);
    frmMDI *frame = program.start();
    if (frameSize.isValid())
        frame->resize(frameSize);
    // Counts from 1, because the start-up document is the first: three documents take two new
    // ones.
    for (int i = 1; i < documents; ++i)
        newDocument();
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    QList<QSize> before;
    for (QMdiSubWindow *window : windows)
        before << window->size();
    // One window the user sizes after Tile keeps that size.
    program.activeDocument()->mnuWTile->trigger();
    // Makes sure that Tile really shrank the windows, as otherwise finding the old sizes later
    // would prove nothing.
    QVERIFY(windows.first()->height() < before.first().height());
    // Differs from the tiled size in both directions, so it can't be mistaken for a size that Tile
    // gave.
    windows.last()->resize(windows.last()->width() - 20, windows.last()->height() + 20);
    const QSize sizedByUser = windows.last()->size();

    program.activeDocument()->mnuWCascade->trigger();
    const QRect space = workspaceRect(frame);
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *window = windows.at(i);
        // The last window keeps what the user gave it; the others go back to their size before
        // Tile.
        const QSize wanted = i == windows.size() - 1 ? sizedByUser : before.at(i);
        const QSize room = space.size() - QSize(window->x(), window->y());
        // A window is cut to the room between its place and the lower right corner, each direction
        // for itself. In a space of 600 by 400, a window at 50, 50 has 550 by 350 left, so a
        // wanted 580 by 300 becomes 550 by 300.
        QCOMPARE(window->size(), wanted.boundedTo(room));
        auto *document = qobject_cast<frmNotePad *>(window->widget());
        QVERIFY2(document->Text1->height() >= 4 * document->Text1->fontMetrics().lineSpacing(),
            qPrintable(QStringLiteral("window %1 is %2 px high").arg(i).arg(window->height())));
    }
}

void tst_Windows::minimisingTheActiveDocumentActivatesAnother()
{
    frmMDI *frame = program.start();
    frmNotePad *second = newDocument();
    frmNotePad *third = newDocument();
    QMdiArea *area = frame->workspace();
    // Fixes the order of use, so that the second document is the one to take over when the third
    // is minimised.
    area->setActiveSubWindow(second->subWindow());
    area->setActiveSubWindow(third->subWindow());

    third->subWindow()->showMinimized();
    QTRY_COMPARE(program.activeDocument(), second);
    QTRY_COMPARE(QApplication::focusWidget(), second->Text1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    QCOMPARE(second->Text1->Text(), QStringLiteral("typed"));
    QCOMPARE(frame->menuBar()->actions().first(), second->mnuFile->menuAction());

    // With every other window minimised too, the last one minimised keeps the activation.
    second->subWindow()->showMinimized();
    frmNotePad *first = qobject_cast<frmNotePad *>(windowsOf(frame).first()->widget());
    QTRY_COMPARE(program.activeDocument(), first);
    first->subWindow()->showMinimized();
    // Lets pending events run, so that an activation that moved late would be seen by the
    // comparison.
    QTest::qWait(0);
    QCOMPARE(program.activeDocument(), first);
}

void tst_Windows::switchKeysGoRoundTheDocuments_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("step");
    QTest::newRow("Ctrl+F6") << (Qt::CTRL | Qt::Key_F6) << 1;
    QTest::newRow("Ctrl+Shift+F6") << (Qt::CTRL | Qt::SHIFT | Qt::Key_F6) << -1;
    QTest::newRow("Ctrl+PgDn") << (Qt::CTRL | Qt::Key_PageDown) << 1;
    QTest::newRow("Ctrl+PgUp") << (Qt::CTRL | Qt::Key_PageUp) << -1;
}

void tst_Windows::switchKeysGoRoundTheDocuments()
{
    QFETCH(QKeyCombination, key);
    QFETCH(int, step);
    frmMDI *frame = program.start();
    newDocument();
    newDocument();
    newDocument();
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    // An icon the keys come to is restored, to take the typing.
    windows.at(2)->showMinimized();
    frame->workspace()->setActiveSubWindow(windows.at(0));
    // Five presses among four windows, starting from index 0: forwards 1, 2, 3, 0, 1 and backwards
    // 3, 2, 1, 0, 3. That takes in the wrap in either direction and the minimised window at index
    // 2.
    const QList<int> order = step > 0 ? QList<int> {1, 2, 3, 0, 1} : QList<int> {3, 2, 1, 0, 3};
    for (int index : order) {
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        QTRY_COMPARE(frame->workspace()->activeSubWindow(), windows.at(index));
        QVERIFY(!windows.at(index)->isMinimized());
        auto *document = qobject_cast<frmNotePad *>(windows.at(index)->widget());
        // The next press goes to the widget with the focus, so the text of this window must have
        // it before the loop goes on.
        QTRY_COMPARE(QApplication::focusWidget(), document->Text1);
    }
    // The keys moved between windows and typed nothing.
    for (QMdiSubWindow *window : windows)
        QCOMPARE(qobject_cast<frmNotePad *>(window->widget())->Text1->Text(), QString());
}

void tst_Windows::anIconChosenIsRestored_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("File menu's window list") << "window list";
    QTest::newRow("Ctrl+F6") << "Ctrl+F6";
    QTest::newRow("Ctrl+PgDn") << "Ctrl+PgDn";
}

// A minimised document made active comes back as a window, with the focus in its text.
void tst_Windows::anIconChosenIsRestored()
{
    QFETCH(QString, way);
    frmMDI *frame = program.start();
    frmNotePad *first = program.activeDocument();
    frmNotePad *icon = newDocument();
    icon->subWindow()->showMinimized();
    // Minimising the new document hands the activation to the first. The test waits for it, since
    // both the menu and the keys below start from there.
    QTRY_COMPARE(program.activeDocument(), first);
    QTRY_COMPARE(QApplication::focusWidget(), first->Text1);
    if (way == QLatin1String("window list")) {
        dropDown(first->mnuFile);
        const QList<QAction *> items = first->mnuFile->actions();
        // The entry is found by its full text: the window's number with its access key, then its
        // caption.
        const auto item = std::find_if(items.begin(), items.end(),
            [](const QAction *action) { return action->text() == QLatin1String("&2 Untitled:2"); });
        QVERIFY(item != items.end());
        (*item)->trigger();
    } else {
        // With two documents, one step on from the first comes to the icon.
        QTest::keyClick(first->Text1,
            way == QLatin1String("Ctrl+F6") ? Qt::Key_F6 : Qt::Key_PageDown, Qt::ControlModifier);
    }
    QTRY_COMPARE(program.activeDocument(), icon);
    QVERIFY(!icon->subWindow()->isMinimized());
    QVERIFY(icon->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), icon->Text1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    QCOMPARE(icon->Text1->Text(), QStringLiteral("typed"));
    QCOMPARE(frame->menuBar()->actions().first(), icon->mnuFile->menuAction());
}

// With every document an icon, the active one keeps the activation, but its text is not shown:
// neither typing, nor the keys of its menus, nor the toolbar changes it.
void tst_Windows::noKeyReachesAnIcon()
{
    frmMDI *frame = program.start();
    frmNotePad *first = program.activeDocument();
    frmNotePad *second = newDocument();
    for (frmNotePad *document : {first, second}) {
        document->Text1->setText(QStringLiteral("kept"));
        document->Text1->setSelStart(0);
        // Two selected characters give Cut and Delete something to remove and Paste something to
        // replace. Both the text and the length of the selection have to come through unchanged.
        document->Text1->setSelLength(2);
    }
    // Differs from the selected "ke", so a cut that got through would show in the clipboard at the
    // end.
    Clipboard::SetText(QStringLiteral("pasted"));
    second->subWindow()->showMinimized();
    first->subWindow()->showMinimized();
    QTRY_VERIFY(first->isHidden());
    frmNotePad *active = program.activeDocument();
    QVERIFY(active == first || active == second);
    // When no text is shown there may be no widget with the focus; the frame then gets the keys.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    const QList<QKeyCombination> keys {Qt::CTRL | Qt::Key_V, Qt::CTRL | Qt::Key_X,
        Qt::SHIFT | Qt::Key_Delete, Qt::Key_Delete, Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_A,
        Qt::CTRL | Qt::Key_H, Qt::CTRL | Qt::Key_G, Qt::CTRL | Qt::Key_F, Qt::Key_F3,
        Qt::CTRL | Qt::Key_Plus, Qt::Key_X};
    for (const QKeyCombination key : keys)
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    // What the toolbar's Cut and Paste buttons run.
    EditCommands::CutSelection();
    EditCommands::PasteClipboard();
    QTest::qWait(0);
    for (frmNotePad *document : {first, second}) {
        QCOMPARE(document->Text1->Text(), QStringLiteral("kept"));
        QCOMPARE(document->Text1->SelLength(), 2);
        QCOMPARE(document->document().view().zoom, ViewOptions::NormalZoom);
    }
    QCOMPARE(Clipboard::GetText(), QStringLiteral("pasted"));
    // The frame must be the one window on the screen: none of the keys may have opened a dialog.
    QCOMPARE(ProgramFixture::visibleTopLevels(), QList<QWidget *> {frame});
    // Its menus that act on the text can't be opened either.
    for (QMenu *menu :
        {active->mnuEdit, active->mnuSearch, active->mnuOEncoding, active->mnuOLineBreaks})
        QVERIFY2(!menu->menuAction()->isEnabled(), qPrintable(menu->title()));
    // The File menu has to stay open to the user, because its list of windows is a way to bring a
    // document back.
    QVERIFY(active->mnuFile->menuAction()->isEnabled());
    // Restored, they are back.
    active->subWindow()->showNormal();
    QTRY_VERIFY(active->mnuEdit->menuAction()->isEnabled());
    QVERIFY(active->mnuSearch->menuAction()->isEnabled());
}

void tst_Windows::everyDocumentAnIconIsReachedByKeys_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Ctrl+F6") << "Ctrl+F6";
    QTest::newRow("Alt+F, then the window's number") << "window list";
}

// A keyboard user reaches a document again when all of them are icons.
void tst_Windows::everyDocumentAnIconIsReachedByKeys()
{
    QFETCH(QString, way);
    frmMDI *frame = program.start();
    frmNotePad *first = program.activeDocument();
    frmNotePad *second = newDocument();
    second->subWindow()->showMinimized();
    first->subWindow()->showMinimized();
    QTRY_VERIFY(first->isHidden() && second->isHidden());
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    if (way == QLatin1String("Ctrl+F6")) {
        QTest::keyClick(target, Qt::Key_F6, Qt::ControlModifier);
    } else {
        frmNotePad *active = program.activeDocument();
        // Alt+F has to open the File menu of the active document although that document is an
        // icon. The digit is sent once the menu is seen, since it goes to the menu itself.
        QTest::keyClick(target, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(active->mnuFile->isVisible());
        QTest::keyClick(active->mnuFile, Qt::Key_1);
    }
    // A minimised document's widget is hidden, so being visible again tells that it was restored.
    QTRY_VERIFY(program.activeDocument() && !program.activeDocument()->isHidden());
    frmNotePad *restored = program.activeDocument();
    // The number 1 names the first document. With Ctrl+F6 either one may come back, so nothing is
    // checked there.
    if (way == QLatin1String("window list"))
        QCOMPARE(restored, first);
    QTRY_COMPARE(QApplication::focusWidget(), restored->Text1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("back"));
    QCOMPARE(restored->Text1->Text(), QStringLiteral("back"));
}

void tst_Windows::uncheckedItemsDrawNoCheckBox()
{
    Screen::setFontsForTesting({QStringLiteral("Liberation Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Mono")});
    program.start();
    newDocument();
    frmNotePad *document = newDocument();
    // Three documents are open, so the list of windows holds two entries that must stay unchecked.
    QTRY_COMPARE(program.activeDocument(), document);
    // The File menu ends with the list of windows.
    dropDown(document->mnuFile);
    dropDown(document->mnuOptions);
    dropDown(document->mnuFont);
    const QList<QMenu *> menus {document->mnuFile, document->mnuFont};
    for (QMenu *menu : menus) {
        int checked = 0;
        const QList<QAction *> items = menu->actions();
        for (QAction *item : items) {
            // Styles draw a box beside every checkable item, an empty one while it is unchecked.
            QVERIFY2(item->isCheckable() == item->isChecked(), qPrintable(item->text()));
            checked += item->isChecked() ? 1 : 0;
        }
        // One mark in each menu: the active document in the list of windows, and the current font
        // in the Font menu.
        QVERIFY2(checked == 1, qPrintable(menu->title()));
    }
    document->mnuFontName[1]->trigger();
    dropDown(document->mnuFont);
    QVERIFY(document->mnuFontName[1]->isChecked());
    // An item without the mark must not be checkable at all, since an unchecked checkable item
    // still gets its empty box.
    QVERIFY(!document->mnuFontName[0]->isCheckable());
}

void tst_Windows::fontMenuListsEachFamilyOnce()
{
    // As Qt lists a family that several foundries make.
    Screen::setFontsForTesting({QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans [URW ]"),
        QStringLiteral("Nimbus Sans [UKWN]"), QStringLiteral("Nimbus Sans [urw]"),
        QStringLiteral("Nimbus Sans Narrow")});
    program.start();
    frmNotePad *document = program.activeDocument();
    dropDown(document->mnuOptions);
    dropDown(document->mnuFont);
    // Five names become three. The maker in brackets is dropped, whatever its case or spacing, and
    // the three Nimbus Sans names fall together. Nimbus Sans Narrow stays, as it is another family
    // that merely begins the same.
    QCOMPARE(visibleCaptions(document->mnuFont),
        (QStringList {"DejaVu Sans", "Nimbus Sans", "Nimbus Sans Narrow"}));
    // The index counts the folded list, and the font is set by the plain family name without the
    // brackets.
    document->mnuFontName[1]->trigger();
    QCOMPARE(document->Text1->font().family(), QStringLiteral("Nimbus Sans"));
}

void tst_Windows::dialogsHaveNoMinimiseOrMaximiseButton()
{
    program.start();
    program.useRealMessageBoxes();
    frmNotePad *document = program.activeDocument();
    document->mnuSFind->trigger();
    QWidget *find = frmFind::loaded();
    QVERIFY(find && find->isVisible());
    // A window manager that offers a minimise button anyway finds it does nothing.
    find->showMinimized();
    QTRY_VERIFY(!find->isMinimized() && find->isVisible());
    Qt::WindowFlags boxFlags;
    QSize boxMinimum;
    QSize boxMaximum;
    // Filled in by the timer below while the box is up, because the box can't be asked once
    // MessageBox() has returned. It stays false if no box was found, which fails the test.
    bool boxCameBack = false;
    // Queued first, as MessageBox() returns only when the box is closed. Inside the box's event
    // loop it copies flags and sizes, tries to minimise the box, waits for it to come back and
    // closes it with Escape.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        boxFlags = box->windowFlags();
        boxMinimum = box->minimumSize();
        boxMaximum = box->maximumSize();
        box->showMinimized();
        boxCameBack = QTest::qWaitFor([box] { return !box->isMinimized() && box->isVisible(); });
        QTest::keyClick(box, Qt::Key_Escape);
    });
    MessageBox(QStringLiteral("A message"), MessageBoxes::OkOnly);
    QVERIFY(boxCameBack);
    // The second value is the largest size less the smallest, that is, how far the user could
    // stretch the dialog.
    const QList<std::pair<Qt::WindowFlags, QSize>> dialogs {
        {find->windowFlags(), find->maximumSize() - find->minimumSize()},
        {boxFlags, boxMaximum - boxMinimum}};
    for (const auto &[flags, growth] : dialogs) {
        // The mask leaves just the bits for the kind of window, so the button hints don't disturb
        // the comparison.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // Of a fixed size, which window managers take for a window that can't be maximised.
        QCOMPARE(growth, QSize(0, 0));
    }
}

void tst_Windows::everyMenuShowsWithAMaximisedDocument_data()
{
    QTest::addColumn<QString>("font");
    QTest::newRow("design size") << QString();
    // A wider menu font, as a desktop may set.
    QTest::newRow("larger menu font") << "14pt";
}

void tst_Windows::everyMenuShowsWithAMaximisedDocument()
{
    QFETCH(QString, font);
    frmMDI *frame = program.start();
    if (!font.isEmpty()) {
        // The row merely switches the larger font on; its size is set here.
        QFont bigger = frame->menuBar()->font();
        bigger.setPointSize(14);
        frame->menuBar()->setFont(bigger);
    }
    frmNotePad *document = program.activeDocument();
    document->subWindow()->showMaximized();
    QMenuBar *bar = frame->menuBar();
    // The buttons of the maximised window sit in this corner and take room from the menus, so they
    // must be visible before anything is measured.
    QTRY_VERIFY(bar->cornerWidget(Qt::TopRightCorner)
        && bar->cornerWidget(Qt::TopRightCorner)->isVisible());
    // The frame has to become at least as wide as the menu bar asks for, and that grows with the
    // font.
    QTRY_VERIFY(frame->width() >= bar->sizeHint().width());
    // Delivers layout requests that are still waiting, so that the rectangles read below are the
    // final ones.
    QCoreApplication::sendPostedEvents();
    const QList<QAction *> menus = bar->actions();
    QCOMPARE(menus.size(), 6);
    const QRect corner = bar->cornerWidget(Qt::TopRightCorner)->geometry();
    for (QAction *menu : menus) {
        const QRect item = bar->actionGeometry(menu);
        // A menu can go missing in three ways: it has no rectangle, it reaches outside the bar, or
        // it lies under the window's buttons.
        QVERIFY2(!item.isEmpty() && bar->rect().contains(item) && !item.intersects(corner),
            qPrintable(menu->text() + QStringLiteral(" is not shown")));
    }
    // Nothing went behind the overflow button.
    for (const QToolButton *button : bar->findChildren<QToolButton *>()) {
        // QMenuBar moves items that don't fit behind a tool button of its own, which is known here
        // by its object name. Other tool buttons in the bar may be visible.
        if (button->objectName() == QtTestInternals::MenuBarExtension)
            QVERIFY(!button->isVisible());
    }
}

QTEST_MAIN(tst_Windows)
#include "tst_windows.moc"
