#include "ProgramFixture.h"

#include "about/About.h"
#include "about/ClickLabel.h"
#include "about/PictureBox.h"
#include "app/frmMDI.h"
#include "documents/DocumentTable.h"
#include "documents/frmNotePad.h"
#include "platform/desktop/Screen.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/MessageBox.h"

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
#include <QToolTip>

namespace {

// File > New of the active document, as a user chooses it.
frmNotePad *newDocument()
{
    frmNotePad *active = frmMDI::instance()->activeDocument();
    active->mnuFNew->trigger();
    return frmMDI::instance()->activeDocument();
}

QList<QMdiSubWindow *> windowsOf(frmMDI *frame)
{
    return frame->workspace()->subWindowList(QMdiArea::CreationOrder);
}

QRect workspaceRect(frmMDI *frame)
{
    return frame->workspace()->viewport()->rect();
}

int titleBarHeight(QMdiSubWindow *window)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
}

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

private:
    ProgramFixture program;
};

void tst_Windows::cleanup()
{
    program.end();
    Screen::setFontsForTesting({});
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

void tst_Windows::cascadeKeepsTheWindowsUsable_data()
{
    QTest::addColumn<QSize>("frameSize");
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
        if (roomy)
            QCOMPARE(document->size(), designSize);
        else
            QVERIFY(space.contains(windows.at(i)->geometry()));
        if (i > 0) {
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
    const QRect iconRect = icon->geometry();
    QVERIFY(workspaceRect(frame).contains(iconRect));
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    for (QMdiSubWindow *window : windows.mid(1)) {
        QVERIFY(!window->geometry().intersects(iconRect));
        QCOMPARE(window->width(), workspaceRect(frame).width());
    }
    QCOMPARE(windows.last()->geometry().bottom() + 1, iconRect.top());
}

void tst_Windows::workspaceScrollsToAWindowThatSticksOut()
{
    frmMDI *frame = program.start();
    QMdiArea *area = frame->workspace();
    QMdiSubWindow *first = windowsOf(frame).first();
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
    const int step = titleBarHeight(windows.first());
    for (int i = 1; i < windows.size(); ++i) {
        QCOMPARE(windows.at(i)->pos(), windows.at(i - 1)->pos() + QPoint(step, step));
        QCOMPARE(windows.at(i)->widget()->size(), designSize);
    }
}

void tst_Windows::staggerReturnsToTheTopLeft()
{
    frmMDI *frame = program.start();
    frame->resize(900, 700);
    for (int i = 0; i < 20; ++i)
        newDocument();
    // Every window fits: no scroll bars.
    QTRY_VERIFY(!frame->workspace()->verticalScrollBar()->isVisible());
    const QList<QMdiSubWindow *> windows = windowsOf(frame);
    int wrapped = 0;
    for (int i = 1; i < windows.size(); ++i) {
        QVERIFY(workspaceRect(frame).contains(windows.at(i)->geometry()));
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
    dropDown(program.activeDocument()->mnuFile);
    items << program.activeDocument()->mnuFile->actions();
    int separators = 0;
    for (QAction *item : std::as_const(items)) {
        if (item->isSeparator()) {
            ++separators;
            QCOMPARE(item->text(), QString());
        }
    }
    QVERIFY(separators >= 5);
}

void tst_Windows::frameSeparatorShowsWithoutRecentEntries()
{
    frmMDI *frame = program.start();
    closeEveryDocument();
    QMenu *menu = frame->mnuFile;
    QVERIFY(!frame->mnuRecentFile[1]->isVisible());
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
    program.messageAnswers.enqueue(MessageBoxes::Cancel);

    document->mnuFClose->trigger();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages.first().title, QStringLiteral("Tarmicon MDI Text Editor"));
    QVERIFY(!DocStates[1].Closed);
    DocStates[1].Modified = false;
}

void tst_Windows::messageBoxesCentreOverTheFrame()
{
    frmMDI *frame = program.start();
    frame->move(20, 30);
    program.useRealMessageBoxes();

    // Right after another window went, as after a file dialog, no window is active.
    About::ShowAbout();
    QVERIFY(QTest::qWaitForWindowExposed(About::instance()));
    About::instance()->Command1->click();
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::activeWindow());
    const QRect box = messageBoxGeometry([] { MessageBox(QStringLiteral("Something to say")); });
    QVERIFY(box.isValid());
    const QPoint offset = box.center() - frame->frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4,
        qPrintable(QStringLiteral("the box is %1, %2 px off the frame's centre")
                       .arg(offset.x())
                       .arg(offset.y())));

    // A message from another window of the program stands over that window.
    About::ShowAbout();
    About *about = About::instance();
    about->move(400, 300);
    QVERIFY(QTest::qWaitForWindowActive(about));
    const QRect overAbout
        = messageBoxGeometry([] { MessageBox(QStringLiteral("Something about it")); });
    QVERIFY((overAbout.center() - about->frameGeometry().center()).manhattanLength() <= 4);
}

void tst_Windows::windowsShowTheProgramIcon()
{
    frmMDI *frame = program.start();
    frmNotePad *second = newDocument();
    const QImage programIcon
        = QImage(QStringLiteral(":/resources/pelwick.png")).convertToFormat(QImage::Format_ARGB32);
    for (QWidget *window :
        {static_cast<QWidget *>(frame), static_cast<QWidget *>(second->subWindow())}) {
        const QIcon icon = window->windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(programIcon.size()).toImage().convertToFormat(QImage::Format_ARGB32),
            programIcon);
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
    QHelpEvent help(QEvent::ToolTip, middle, button->mapToGlobal(middle));
    QCoreApplication::sendEvent(button, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), says);
    QToolTip::hideText();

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
    QCOMPARE(box->Label1->cursor().shape(), Qt::ArrowCursor);
}

void tst_Windows::fontMenuChecksTheCurrentFont()
{
    Screen::setFontsForTesting({QStringLiteral("Liberation Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Mono")});
    program.start();
    frmNotePad *document = program.activeDocument();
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
    QCOMPARE(checkedFonts(), QStringList {QFontInfo(document->Text1->font()).family()});

    document->mnuFontName[2]->trigger();
    QCOMPARE(checkedFonts(), QStringList {QStringLiteral("DejaVu Sans Mono")});
    document->mnuFontName[0]->trigger();
    QCOMPARE(checkedFonts(), QStringList {QStringLiteral("Liberation Serif")});
}

QTEST_MAIN(tst_Windows)
#include "tst_windows.moc"
