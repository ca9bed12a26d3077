/*
 * Checks the switch between separate document windows and one tab for each document. The tests
 * turn it on and off through Window > Tabbed View and read the result from the check mark, the
 * workspace's tab bar and the geometry of the windows, which have to agree. Tabs and windows are
 * both taken in the order of creation, so an index means the same document in either list until
 * one is closed. Each test starts the program itself, and cleanup() ends it and empties the
 * fixture's lists.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

namespace {

// File > New of the active document, as a user chooses it.
frmNotePad *newDocument()
{
    // The command makes the new window the active one, so the frame is asked a second time for the
    // result. An active document must exist, as its menu is the one used.
    frmMDI::instance()->activeDocument()->mnuFNew->trigger();
    return frmMDI::instance()->activeDocument();
}

// Whether Window > Tabbed View shows checked when the menu drops down.
bool tabbedViewChecked(frmNotePad *document)
{
    // The menu is dropped down first because the mark may be brought up to date only then.
    dropDown(document->mnuWindow);
    return document->mnuWTabbed->isChecked();
}

// Chooses Window > Tabbed View in the active document's menu, as the user does.
void chooseTabbedView()
{
    // The command toggles: a second call goes back to windows.
    frmNotePad *document = frmMDI::instance()->activeDocument();
    dropDown(document->mnuWindow);
    document->mnuWTabbed->trigger();
}

// The workspace's tabs, or nullptr while it shows windows.
QTabBar *tabsOf(frmMDI *frame)
{
    // The tab bar is a child that QMdiArea makes for itself, so it is found through the object
    // tree. One that exists but is hidden counts as no tabs.
    QTabBar *tabs = frame->workspace()->findChild<QTabBar *>();
    return tabs && tabs->isVisible() ? tabs : nullptr;
}

QStringList tabTexts(const QTabBar *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

QList<QMdiSubWindow *> windowsOf(frmMDI *frame)
{
    // Creation order does not change when another window is activated or raised, so an index stays
    // with its document.
    return frame->workspace()->subWindowList(QMdiArea::CreationOrder);
}

} // namespace

class tst_TabbedView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void offAtTheStart();
    void documentsBecomeTabs();
    void aTabClickedIsTheActiveDocument();
    void aTabClosesThroughTheClosePrompt();
    void switchKeysGoRoundTheTabs();
    void tabsComeBackAtTheNextStart();
    void reopenedDocumentsComeBackAsTabs();
    void arrangingReturnsToWindows_data();
    void arrangingReturnsToWindows();

private:
    ProgramFixture program;
};

void tst_TabbedView::cleanup()
{
    program.end();
    // The fixture lives as long as the test class. Answers left over would be given to the next
    // test's questions, and old messages would upset its counts.
    program.messageAnswers.clear();
    program.messages.clear();
    // A window left on the screen fails the test that left it, not a later one.
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

void tst_TabbedView::offAtTheStart()
{
    frmMDI *frame = program.start();
    frmNotePad *document = program.activeDocument();
    QVERIFY(document->mnuWTabbed->isCheckable());
    QVERIFY(!tabbedViewChecked(document));
    QCOMPARE(frame->workspace()->viewMode(), QMdiArea::SubWindowView);
    QVERIFY(!tabsOf(frame));
    // A document in a tab fills the workspace much as a maximised one does, so the plain start
    // must not have left its window maximised.
    QVERIFY(!document->subWindow()->isMaximized());
}

void tst_TabbedView::documentsBecomeTabs()
{
    frmMDI *frame = program.start();
    newDocument();
    frmNotePad *third = newDocument();
    // Taken before the switch, because a window shown in a tab gets the size of the workspace. The
    // loop at the end compares with these.
    const QList<QRect> windowPlaces {windowsOf(frame).at(0)->geometry(),
        windowsOf(frame).at(1)->geometry(), windowsOf(frame).at(2)->geometry()};

    chooseTabbedView();
    QTabBar *tabs = tabsOf(frame);
    QVERIFY(tabs);
    QVERIFY(tabbedViewChecked(third));
    // One tab for each document, captioned as its window, the active one chosen and filling the
    // workspace below the tabs.
    QCOMPARE(tabTexts(tabs), (QStringList {"Untitled", "Untitled:2", "Untitled:3"}));
    QCOMPARE(tabs->currentIndex(), 2);
    QCOMPARE(program.activeDocument(), third);
    QCOMPARE(third->subWindow()->geometry(), frame->workspace()->viewport()->rect());
    // Tab bar and viewport have the same parent, so their geometries compare directly. If the bar
    // reached into the viewport, it would cover the first lines of text.
    QVERIFY(tabs->geometry().bottom() < frame->workspace()->viewport()->geometry().top());
    QVERIFY(tabs->tabsClosable());
    // The window's buttons go to no menu bar: the tab bar has the close buttons.
    QWidget *corner = frame->menuBar()->cornerWidget(Qt::TopRightCorner);
    QVERIFY(!corner || !corner->isVisible());
    // A new document is a new tab, chosen.
    frmNotePad *fourth = newDocument();
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->currentIndex(), 3);
    QCOMPARE(fourth->subWindow()->geometry(), frame->workspace()->viewport()->rect());
    fourth->mnuFClose->trigger();
    // Polled, since a closed window may go only when the event loop runs.
    QTRY_COMPARE(tabs->count(), 3);

    // Off again, every window is where it was.
    chooseTabbedView();
    QVERIFY(!tabsOf(frame));
    QVERIFY(!tabbedViewChecked(third));
    // The fourth window is gone by now, so indexes 0 to 2 are again the three windows measured at
    // the beginning.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(windowsOf(frame).at(i)->geometry(), windowPlaces.at(i));
}

void tst_TabbedView::aTabClickedIsTheActiveDocument()
{
    frmMDI *frame = program.start();
    frmNotePad *first = program.activeDocument();
    newDocument();
    chooseTabbedView();
    QTabBar *tabs = tabsOf(frame);
    QVERIFY(tabs);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QTRY_COMPARE(program.activeDocument(), first);
    // The frame's menu bar shows the menus of the active document, so its first entry tells which
    // document that is.
    QCOMPARE(frame->menuBar()->actions().first(), first->mnuFile->menuAction());
    QCOMPARE(first->subWindow()->geometry(), frame->workspace()->viewport()->rect());
    // What is typed goes into the document of the tab.
    QVERIFY(focusText(first));
    // Sent to the widget that has the focus, not to the text box by name, so the test fails if the
    // focus stayed in the other tab.
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    QCOMPARE(first->Text1->Text(), QStringLiteral("typed"));
}

void tst_TabbedView::aTabClosesThroughTheClosePrompt()
{
    frmMDI *frame = program.start();
    frmNotePad *second = newDocument();
    QTest::keyClicks(second->Text1, "changed");
    chooseTabbedView();
    QTabBar *tabs = tabsOf(frame);
    QVERIFY(tabs);
    // The style decides on which side of a tab the close button sits, so both are tried.
    auto *closeButton = tabs->tabButton(1, QTabBar::RightSide);
    if (!closeButton)
        closeButton = tabs->tabButton(1, QTabBar::LeftSide);
    QVERIFY(closeButton);

    // Cancel keeps it open; No closes it without saving.
    program.messageAnswers << MessageBoxes::Cancel;
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(program.messages[0].prompt.startsWith("The text in [Untitled:2] has changed."));
    // The document table counts from 1 and the tabs from 0: the second document is entry 2 there
    // and tab 1 here.
    QVERIFY(!DocStates[2].Closed);
    QCOMPARE(tabs->count(), 2);
    program.messageAnswers << MessageBoxes::No;
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QTRY_VERIFY(DocStates[2].Closed);
    QTRY_COMPARE(tabs->count(), 1);
}

void tst_TabbedView::switchKeysGoRoundTheTabs()
{
    frmMDI *frame = program.start();
    frmNotePad *first = program.activeDocument();
    frmNotePad *second = newDocument();
    chooseTabbedView();
    QTabBar *tabs = tabsOf(frame);
    QVERIFY(tabs);
    QVERIFY(focusText(second));
    // With two tabs, one step on from the second wraps round to the first, index 1 to 0, and
    // Ctrl+F6 then goes from 0 to 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QTRY_COMPARE(program.activeDocument(), first);
    QCOMPARE(tabs->currentIndex(), 0);
    // The next key goes to whatever has the focus, so the test waits until the first document's
    // text has it.
    QTRY_COMPARE(QApplication::focusWidget(), first->Text1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    QTRY_COMPARE(program.activeDocument(), second);
    QCOMPARE(tabs->currentIndex(), 1);
}

void tst_TabbedView::tabsComeBackAtTheNextStart()
{
    program.start();
    chooseTabbedView();

    // The option to reopen documents is not touched here: the view is remembered on its own.
    frmMDI *frame = program.restart();
    QVERIFY(tabsOf(frame));
    QVERIFY(tabbedViewChecked(program.activeDocument()));
    QCOMPARE(
        program.activeDocument()->subWindow()->geometry(), frame->workspace()->viewport()->rect());

    // Turning tabs off must be stored as well, or the choice from the first round would come back.
    chooseTabbedView();
    frame = program.restart();
    QVERIFY(!tabsOf(frame));
    QVERIFY(!tabbedViewChecked(program.activeDocument()));
}

void tst_TabbedView::reopenedDocumentsComeBackAsTabs()
{
    frmMDI *frame = program.start();
    frame->mnuOReopenAtStart->trigger();
    const QString first = program.tempPath("first.txt");
    const QString second = program.tempPath("second.txt");
    writeFile(first, "one\n");
    writeFile(second, "two\n");
    LoadDocument(first);
    program.activeDocument()->subWindow()->setGeometry(QRect(20, 10, 230, 150));
    LoadDocument(second);
    frmNotePad *secondWindow = program.activeDocument();
    secondWindow->subWindow()->setGeometry(QRect(60, 40, 200, 120));
    chooseTabbedView();
    // The untouched start-up document beside them is not remembered.
    QCOMPARE(tabsOf(frame)->count(), 3);
    frame->close();

    frame = program.restart();
    QTabBar *tabs = tabsOf(frame);
    QVERIFY(tabs);
    // The window of a file is captioned with its path in capitals, and the tabs take that over.
    QCOMPARE(tabTexts(tabs), (QStringList {first.toUpper(), second.toUpper()}));
    // The second file was active at the close, so its tab must be the chosen one, and not merely
    // the last opened.
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(program.activeDocument()->document().path(), second);
    // Back to windows, the one behind is where it was before the tabs.
    chooseTabbedView();
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows.at(0)->geometry(), QRect(20, 10, 230, 150));
}

void tst_TabbedView::arrangingReturnsToWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("cascade") << "cascade";
    QTest::newRow("tile") << "tile";
    QTest::newRow("arrange icons") << "arrange icons";
}

void tst_TabbedView::arrangingReturnsToWindows()
{
    QFETCH(QString, command);
    frmMDI *frame = program.start();
    newDocument();
    frmNotePad *third = newDocument();
    chooseTabbedView();
    QVERIFY(tabsOf(frame));

    dropDown(third->mnuWindow);
    // A name other than "cascade" and "tile" falls through to Arrange Icons, so a new row needs
    // its own branch here.
    QAction *item = command == "cascade" ? third->mnuWCascade
        : command == "tile"              ? third->mnuWTile
                                         : third->mnuWArrange;
    item->trigger();
    // The command has to leave the tabs before it arranges: while they show, the active window
    // fills the workspace and its own place can't be seen.
    QVERIFY(!tabsOf(frame));
    QVERIFY(!tabbedViewChecked(third));
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    for (QMdiSubWindow *window : windows)
        QVERIFY(!window->isMaximized());
    if (command == "cascade") {
        QCOMPARE(windows.at(0)->pos(), QPoint(0, 0));
        QVERIFY(windows.at(1)->pos().x() > 0 && windows.at(1)->pos().y() > 0);
    } else if (command == "tile") {
        // Tile puts the windows one below the other, each as wide as the workspace.
        for (QMdiSubWindow *window : windows)
            QCOMPARE(window->width(), frame->workspace()->viewport()->width());
    }
    // Windows stay at the next start.
    frame = program.restart();
    QVERIFY(!tabsOf(frame));
}

QTEST_MAIN(tst_TabbedView)
#include "tst_tabbedview.moc"
