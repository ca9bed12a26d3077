/*
 * Runs the whole editor through the shared fixture and checks its start, its menus, the table of
 * document slots and the layout of the document windows. Opening a document takes a slot in
 * DocStates and DocWindows, numbered from 1, and closing it frees the slot for the next one. The
 * menu bar and the Edit buttons follow from which documents are open. cleanup() ends the program
 * after each test, so the tests do not depend on their order.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Screen.h"
#include "platform/text/TextBox.h"
#include "toolbar/Toolbar.h"

#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

namespace {

// Top-level titles from left to right, with their ampersands, so the access keys are compared too.
QStringList menuTitles(QMenuBar *bar)
{
    QStringList titles;
    const QList<QAction *> actions = bar->actions();
    for (QAction *action : actions)
        titles << action->text();
    return titles;
}

// Closes the window of a slot that is in use and deletes it before returning. A failing check
// inside leaves only this helper: the test is marked as failed, but its body goes on.
void closeSlot(int slot)
{
    QVERIFY(DocWindows[slot]);
    QVERIFY(DocWindows[slot]->closeWindow());
    // Deferred deletions normally wait for the event loop. Sending them here lets the caller look
    // at the table and the menus straight away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The tests share one fixture but not one program run: each starts the program, some after
// replacing the list of screen fonts.
class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void startsWithOneUntitledDocument();
    void frameHasItsDesignValues();
    void menuBarFollowsTheActiveDocument();
    void frameMenusHaveTheirDesignItems();
    void documentMenusHaveTheirDesignItems();
    void fileMenuListsOpenWindowsAtItsEnd();
    void allocatesTheLowestFreeSlot_data();
    void allocatesTheLowestFreeSlot();
    void reusedSlotStartsFromDesignValues();
    void closingEveryDocumentShowsTheFrameMenus();
    void frameExitEndsAtOnce();
    void fontMenuListsEveryScreenFont();
    void oneFontSystemHasOnlyItemZero();
    void fontChoiceAffectsOneWindowOnly();
    void textBoxFillsTheWindow();
    void minimisedOrFlatWindowKeepsTextBoxSize();
    void textChangeMarksTheSlotModified();
    void windowMenuArrangesTheWindows();

private:
    ProgramFixture program;
};

// Runs after each test and each data row. The program is ended first, and only then is the font
// list reset and the absence of windows checked.
void tst_App::cleanup()
{
    program.end();
    Screen::setFontsForTesting({});
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

// The state right after the start: one empty document in slot 1, unmodified, with the toolbar
// strip and its Edit buttons showing.
void tst_App::startsWithOneUntitledDocument()
{
    frmMDI *frame = program.start();
    QCOMPARE(frame->windowTitle(), QStringLiteral("Tarmicon MDI Text Editor"));
    QCOMPARE(DocumentTableBound(), 1);
    QCOMPARE(frame->workspace()->subWindowList().size(), 1);
    frmNotePad *document = program.activeDocument();
    QVERIFY(document);
    QCOMPARE(document->Caption(), QStringLiteral("Untitled"));
    // The tag holds the slot number as text, which ties a window to its entry in the table.
    QCOMPARE(document->Tag(), QStringLiteral("1"));
    QVERIFY(DocWindows[1] == document);
    QVERIFY(!DocStates[1].Closed);
    QVERIFY(!DocStates[1].Modified);
    QVERIFY(document->Text1->Text().isEmpty());
    QVERIFY(frame->picToolbar->isVisible());
    QVERIFY(!EditButtonsHidden);
}

// Compares the frame with its design in pixels.
void tst_App::frameHasItsDesignValues()
{
    frmMDI *frame = program.start();
    QCOMPARE(frame->frameGeometry().topLeft(), QPoint(175, 162));
    QCOMPARE(frame->width(), 368);
    // The menu bar and the status bar are taken off because their heights depend on the style; the
    // 233 pixels that remain include the 27 of the strip.
    QCOMPARE(frame->height() - frame->menuBar()->height() - frame->statusBar()->height(), 233);
    QCOMPARE(frame->picToolbar->height(), 27);
    QCOMPARE(frame->picToolbar->width(), frame->width());
    // Mapped to the frame's coordinates, the strip has to begin exactly where the menu bar ends.
    QCOMPARE(frame->picToolbar->mapTo(frame, QPoint(0, 0)).y(), frame->menuBar()->height());
    QVERIFY(frame->picToolbar->font().bold());
    QCOMPARE(frame->picToolbar->font().pointSizeF(), 8.25);
    // The filter is a list of pairs, a description and then its pattern, divided by bars.
    QCOMPARE(
        frame->CMDialog1.Filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    QCOMPARE(frame->CMDialog1.DefaultExt, QStringLiteral("TXT"));
}

// The bar shows the active document's menus while a document is open, and the frame's own three
// menus when none is left.
void tst_App::menuBarFollowsTheActiveDocument()
{
    frmMDI *frame = program.start();
    const QStringList documentMenus {"&File", "&Edit", "&Search", "&Options", "&Window", "Help"};
    QCOMPARE(menuTitles(frame->menuBar()), documentMenus);

    frmNotePad *second = openSlot();
    QTRY_COMPARE(program.activeDocument(), second);
    // Both documents have the same titles, so the menu's action is compared to show whose File
    // menu it is.
    QCOMPARE(frame->menuBar()->actions().first(), second->mnuFile->menuAction());

    closeSlot(2);
    closeSlot(1);
    QTRY_COMPARE(menuTitles(frame->menuBar()), (QStringList {"&File", "&Options", "Help"}));
    QCOMPARE(frame->menuBar()->actions().first(), frame->mnuFile->menuAction());
}

// A dash in the expected lists stands for a separator.
void tst_App::frameMenusHaveTheirDesignItems()
{
    frmMDI *frame = program.start();
    QCOMPARE(visibleCaptions(frame->mnuFile), (QStringList {"&New", "&Open", "E&xit", "-"}));
    // Nine actions against four visible captions: the other five are hidden, among them the four
    // recent-file entries.
    QCOMPARE(frame->mnuFile->actions().size(), 9);
    QCOMPARE(frame->mnuRecentFile[0]->isSeparator(), true);
    // With no recent files the entries keep their design texts, RecentFile1 to RecentFile4, and
    // stay hidden.
    for (int i = 1; i <= 4; ++i) {
        QCOMPARE(frame->mnuRecentFile[i]->text(), QStringLiteral("RecentFile%1").arg(i));
        QVERIFY(!frame->mnuRecentFile[i]->isVisible());
    }
    QCOMPARE(frame->mnuOptions->title(), QStringLiteral("&Options"));
    QCOMPARE(visibleCaptions(frame->mnuOptions),
        (QStringList {"&Toolbar", "-", "&Reopen Documents at Start", "-", "&Status Bar"}));
    // The strip is visible at this point, yet the item is unchecked: its check is brought up to
    // date only when the Options menu drops down.
    QVERIFY(!frame->mnuOToolbar->isChecked());
    QCOMPARE(frame->H->title(), QStringLiteral("Help"));
    QCOMPARE(visibleCaptions(frame->H), QStringList {"About"});
}

// The same check for a document window, whose menus are longer than the frame's, with the
// shortcuts as well.
void tst_App::documentMenusHaveTheirDesignItems()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QCOMPARE(visibleCaptions(document->mnuFile),
        (QStringList {"&New", "&Open...", "&Close", "&Save", "Save &As...", "Save A&ll", "-",
            "&Reload", "&Print...", "-", "E&xit"}));
    QCOMPARE(visibleCaptions(document->mnuEdit),
        (QStringList {"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "De&lete", "-",
            "Select &All", "Time/&Date"}));
    QCOMPARE(document->mnuECut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    QCOMPARE(document->mnuECopy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    QCOMPARE(document->mnuEPaste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    QCOMPARE(document->mnuEDelete->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(visibleCaptions(document->mnuSearch),
        (QStringList {"&Find", "Find &Next", "Find &Previous", "&Replace...", "&Go To..."}));
    QCOMPARE(document->mnuSFindNext->shortcut(), QKeySequence(Qt::Key_F3));
    QCOMPARE(visibleCaptions(document->mnuOptions),
        (QStringList {"&Toolbar", "&Font", "-", "&Reopen Documents at Start", "-", "&Status Bar",
            "&Word Wrap", "Line &Numbers", "T&ab Width", "Auto &Indent", "&Zoom", "-", "&Encoding",
            "&Line Breaks"}));
    // As on the frame, the check is not set before the Options menu has been opened.
    QVERIFY(!document->mnuOToolbar->isChecked());
    QCOMPARE(visibleCaptions(document->mnuWindow),
        (QStringList {"&Cascade", "&Tile", "&Arrange Icons", "-", "Ta&bbed View"}));
    QCOMPARE(visibleCaptions(document->H), QStringList {"About"});
    // A fresh start has no recent files, so the separator and the entries of this list are all
    // hidden.
    for (QAction *item : document->mnuRecentFile)
        QVERIFY(!item->isVisible());
}

// The open windows are listed below the fixed items, each with its slot number as access key.
void tst_App::fileMenuListsOpenWindowsAtItsEnd()
{
    program.start();
    openSlot();
    frmNotePad *third = openSlot();
    QTRY_COMPARE(program.activeDocument(), third);

    // The list is looked at after the menu has been dropped down, as a user would see it.
    dropDown(third->mnuFile);
    const QList<QAction *> items = third->mnuFile->actions();
    // Sixteen fixed actions, one separator and three windows make 20, so the separator is at index
    // 16 and the windows are at 17 to 19.
    QCOMPARE(items.size(), 16 + 1 + 3);
    QVERIFY(items.at(16)->isSeparator());
    QCOMPARE(items.at(17)->text(), QStringLiteral("&1 Untitled"));
    QCOMPARE(items.at(18)->text(), QStringLiteral("&2 Untitled:2"));
    QCOMPARE(items.at(19)->text(), QStringLiteral("&3 Untitled:3"));
    QVERIFY(!items.at(17)->isChecked());
    // The third document was opened last and is active, so it alone of the two compared entries
    // carries the check.
    QVERIFY(items.at(19)->isChecked());

    // Choosing an entry must activate its window: index 17 is slot 1.
    items.at(17)->trigger();
    QTRY_COMPARE(program.activeDocument(), DocWindows[1].data());
}

// Each row gives the documents to open, the slots to close, the slot expected next and the size of
// the table afterwards.
void tst_App::allocatesTheLowestFreeSlot_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<QList<int>>("closed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("bound");

    QTest::newRow("none free grows by one") << 1 << QList<int> {} << 2 << 2;
    QTest::newRow("slot 2 of 3 free") << 3 << QList<int> {2} << 2 << 3;
    // With slots 1 and 3 free the lowest wins, so the answer is 1 and the table stays at 3.
    QTest::newRow("slots 1 and 3 free") << 3 << QList<int> {1, 3} << 1 << 3;
}

// Brings the table into the row's state and asks for one slot, without making a window for it.
void tst_App::allocatesTheLowestFreeSlot()
{
    QFETCH(int, open);
    QFETCH(QList<int>, closed);
    QFETCH(int, expected);
    QFETCH(int, bound);

    program.start();
    // The program has already opened slot 1, so a row with 3 opens two more and a row with 1 opens
    // none.
    while (DocumentTableBound() < open)
        openSlot();
    for (int slot : closed)
        closeSlot(slot);
    for (int slot : closed)
        QVERIFY(DocStates[slot].Closed);

    QCOMPARE(AllocateSlot(), expected);
    QCOMPARE(DocumentTableBound(), bound);
    // Allocating already marks the slot as in use, so a second call before the window exists would
    // not return it again.
    QVERIFY(!DocStates[expected].Closed);
}

// A window loaded into a freed slot must show nothing of the document that was there before.
void tst_App::reusedSlotStartsFromDesignValues()
{
    program.start();
    frmNotePad *second = openSlot();
    // Setting the text marks the slot as modified, which is why the close below asks a question.
    second->Text1->setText(QStringLiteral("old text"));
    second->setCaption(QStringLiteral("/tmp/OLD.TXT"));
    // The close prompt asks about the modified text; No closes without saving.
    program.messageAnswers << MessageBoxes::No;
    closeSlot(2);
    QCOMPARE(program.messages.size(), 1);
    QTRY_VERIFY(!DocWindows[2]);

    // The slot is claimed first and then given its window, the order in which the two calls belong
    // together.
    QCOMPARE(AllocateSlot(), 2);
    frmNotePad *again = SetDocumentTag(2);
    QVERIFY(again != nullptr);
    QCOMPARE(again->Tag(), QStringLiteral("2"));
    QCOMPARE(again->Caption(), QStringLiteral("Untitled"));
    QVERIFY(again->Text1->Text().isEmpty());
    // A freed slot keeps its Modified flag until the caller sets it.
    QVERIFY(DocStates[2].Modified);
}

// The switch to the frame's menus comes with the last document, not with the first one closed.
void tst_App::closingEveryDocumentShowsTheFrameMenus()
{
    frmMDI *frame = program.start();
    openSlot();
    closeSlot(1);
    QVERIFY(AnyDocumentOpen());
    QVERIFY(!EditButtonsHidden);
    closeSlot(2);
    QVERIFY(!AnyDocumentOpen());
    // Closing frees slots but does not shrink the table, so its bound is still 2 with no document
    // open.
    QCOMPARE(DocumentTableBound(), 2);
    QVERIFY(EditButtonsHidden);
    QTRY_COMPARE(frame->menuBar()->actions().first(), frame->mnuFile->menuAction());
    QVERIFY(frame->isVisible());
}

// The frame disappears within the call and without a question; its object may be deleted a little
// later, so that is awaited.
void tst_App::frameExitEndsAtOnce()
{
    frmMDI *frame = program.start();
    frame->mnuFExit->trigger();
    QVERIFY(!frame->isVisible());
    QVERIFY(program.messages.isEmpty());
    QTRY_VERIFY(!frmMDI::instance());
}

// Uses a made-up font list, so the result does not depend on the fonts of the machine.
void tst_App::fontMenuListsEveryScreenFont()
{
    const QStringList fonts {"Alpha & Co", "Beta", "Gamma"};
    // Set before the program starts, so the first document's Font menu is built from this list.
    Screen::setFontsForTesting(fonts);
    program.start();
    frmNotePad *document = program.activeDocument();
    QCOMPARE(document->mnuFontName.size(), 3);
    // The ampersand is doubled in the menu, where a single one would mark an access key. The font
    // set below must still get the name with one.
    QCOMPARE(visibleCaptions(document->mnuFont), (QStringList {"Alpha && Co", "Beta", "Gamma"}));
    document->mnuFontName[0]->trigger();
    QCOMPARE(document->Text1->font().family(), QStringLiteral("Alpha & Co"));
}

// The smallest font list: item 0 holds the only name and no further item is added.
void tst_App::oneFontSystemHasOnlyItemZero()
{
    Screen::setFontsForTesting({"Only"});
    program.start();
    frmNotePad *document = program.activeDocument();
    QCOMPARE(document->mnuFontName.size(), 1);
    QCOMPARE(visibleCaptions(document->mnuFont), QStringList {"Only"});
}

// Each document window has its own font, and choosing a family must keep the bold setting.
void tst_App::fontChoiceAffectsOneWindowOnly()
{
    program.start();
    frmNotePad *first = program.activeDocument();
    frmNotePad *second = openSlot();
    // This test uses the system's fonts and needs at least two, or the last item would also be the
    // first.
    QVERIFY(first->mnuFontName.size() > 1);
    const QFont before = first->Text1->font();
    QAction *choice = second->mnuFontName.last();
    choice->trigger();
    QCOMPARE(second->Text1->font().family(), choice->data().toString());
    QCOMPARE(second->Text1->font().bold(), true);
    QCOMPARE(first->Text1->font(), before);
}

// The text box covers the document's whole client area, at the start and after a resize.
void tst_App::textBoxFillsTheWindow()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QCOMPARE(document->Text1->geometry(), document->rect());
    document->subWindow()->resize(300, 150);
    // Compared with the document and not with 300 by 150, because that size includes the frame of
    // the subwindow.
    QCOMPARE(document->Text1->geometry(), document->rect());
    QVERIFY(document->Text1->isVisible());
}

// A window with no usable area must not squeeze the text box; it keeps its last size until there
// is room again.
void tst_App::minimisedOrFlatWindowKeepsTextBoxSize()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    const QSize before = document->Text1->size();
    document->subWindow()->showMinimized();
    QCOMPARE(document->Text1->size(), before);
    document->subWindow()->showNormal();
    QCOMPARE(document->Text1->size(), document->size());

    const QSize normal = document->Text1->size();
    // The width grows by 20 but the height is 0, and neither may reach the text box: the new width
    // is ignored too.
    document->resize(document->width() + 20, 0);
    QCOMPARE(document->Text1->size(), normal);
}

// Typing and setting the text from code both mark the slot, so code that loads a text has to clear
// the flag afterwards.
void tst_App::textChangeMarksTheSlotModified()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QVERIFY(!DocStates[1].Modified);
    QTest::keyClicks(document->Text1, QStringLiteral("x"));
    QVERIFY(DocStates[1].Modified);
    DocStates[1].Modified = false;
    document->Text1->setText(QStringLiteral("by program"));
    QVERIFY(DocStates[1].Modified);
}

// Runs Tile, Cascade and Arrange Icons on the same three windows, one after the other.
void tst_App::windowMenuArrangesTheWindows()
{
    frmMDI *frame = program.start();
    frame->resize(600, 500);
    openSlot();
    frmNotePad *third = openSlot();
    QMdiArea *area = frame->workspace();

    third->mnuWTile->trigger();
    // Creation order keeps index 0 for the first document whichever window is active or in front.
    const QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    // Tiling stacks the windows in equal rows. With a viewport 400 high each row is 133, and the
    // tops are at 0, 133 and 266.
    const int height = area->viewport()->height() / 3;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(windows.at(i)->geometry().topLeft(), QPoint(0, height * i));
    QCOMPARE(windows.at(0)->width(), area->viewport()->width());

    third->mnuWCascade->trigger();
    // Cascading is checked only for its direction, right and down, because the size of the step
    // depends on the style.
    QVERIFY(windows.at(1)->pos().x() > windows.at(0)->pos().x());
    QVERIFY(windows.at(2)->pos().y() > windows.at(1)->pos().y());

    windows.at(0)->showMinimized();
    windows.at(1)->showMinimized();
    // One icon is moved out of its place, so Arrange Icons has something to put right.
    windows.at(0)->move(150, 20);
    third->mnuWArrange->trigger();
    const int bottom = area->viewport()->height();
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the 1 added.
    QCOMPARE(windows.at(0)->geometry().bottom() + 1, bottom);
    QCOMPARE(windows.at(0)->x(), 0);
    // The icons stand side by side from the left edge, so the second starts where the first one
    // ends.
    QCOMPARE(windows.at(1)->x(), windows.at(0)->width());
    QCOMPARE(windows.at(1)->geometry().bottom() + 1, bottom);
}

QTEST_MAIN(tst_App)
#include "tst_app.moc"
