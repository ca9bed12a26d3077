/*
 * Takes the program through one run, ends it, starts it again and checks what the second run
 * brings back. Apart from the menu test, a test sets up documents or the frame, queues an answer
 * for a question that may come, ends the run and calls program.restart(). After that it looks its
 * windows up again by path, because pointers from the first run no longer serve. The fixture is
 * what spans both runs: it holds the queued answers, the messages asked so far and the flag for a
 * dialog that had no answer waiting.
 */
#include "DocumentHelpers.h"
#include "FileBytes.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/recovery/RecoveryJournal.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Program.h"
#include "platform/files/SettingsStore.h"
#include "platform/text/TextBox.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include <csignal>

// What the program leaves for the next start: the frame's place always, and the open files, each
// with its caret, font and window, when Options > Reopen Documents at Start is on. A normal exit
// writes it, and so does the running program a moment after it changes: a kill leaves it too.
class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void optionItemInBothMenus();
    void framePlaceRemembered();
    void documentsReopen_data();
    void documentsReopen();
    void reopenedWindowsShowTheRecentFiles();
    void windowPlaceKeptWhileMinimisedOrMaximised_data();
    void windowPlaceKeptWhileMinimisedOrMaximised();
    void zoomReopens_data();
    void zoomReopens();

private:
    ProgramFixture program;
};

namespace {

using namespace Qt::StringLiterals;

// Compares paths exactly, so pass the same string that was given to LoadDocument. The result is
// nullptr when no open document has that path, as after a restart that did not reopen it.
frmNotePad *windowOf(const QString &path)
{
    const QList<frmNotePad *> open = OpenDocuments();
    for (frmNotePad *window : open) {
        if (window->document().path() == path)
            return window;
    }
    return nullptr;
}

} // namespace

void tst_Session::init()
{
    // Qt Test calls this before each data row too, so every row of a test begins with its own run
    // of the program.
    program.start();
}

void tst_Session::cleanup()
{
    // Also runs when a check has failed and left the test early, so the next row does not meet a
    // program that is still up.
    program.end();
}

void tst_Session::optionItemInBothMenus()
{
    frmMDI *frame = program.frame();
    frmNotePad *document = program.activeDocument();
    QVERIFY(document);
    const QStringList frameItems = visibleCaptions(frame->mnuOptions);
    const QStringList documentItems = visibleCaptions(document->mnuOptions);
    // The whole list is compared, so adding, hiding or moving an item in the frame's Options menu
    // means changing this too. Separators come out as a hyphen.
    QCOMPARE(frameItems,
        (QStringList {
            u"&Toolbar"_s, u"-"_s, u"&Reopen Documents at Start"_s, u"-"_s, u"&Status Bar"_s}));
    // Right after the design items, Toolbar and Font.
    QCOMPARE(documentItems.mid(2, 2), (QStringList {u"-"_s, u"&Reopen Documents at Start"_s}));
    dropDown(frame->mnuOptions);
    QVERIFY(frame->mnuOReopenAtStart->isCheckable());
    QVERIFY(!frame->mnuOReopenAtStart->isChecked());
    // Turned on in a document's menu, it shows on in the frame's.
    document->mnuOReopenAtStart->trigger();
    // Clears the frame's check mark by hand. setChecked() does not emit triggered(), so the option
    // itself stays on, and the mark seen after the next drop-down can come only from the option.
    frame->mnuOReopenAtStart->setChecked(false);
    dropDown(frame->mnuOptions);
    QVERIFY(frame->mnuOReopenAtStart->isChecked());
}

void tst_Session::framePlaceRemembered()
{
    frmMDI *frame = program.frame();
    const QRect design = frame->geometry();
    // Changes both place and size, by 40, 30 and by 120, 80, so a restart that brings back just
    // one of them fails.
    frame->setGeometry(QRect(design.topLeft() + QPoint(40, 30), design.size() + QSize(120, 80)));
    // Read back instead of computed, because the window system may settle on another geometry than
    // the one asked for.
    const QRect moved = frame->geometry();
    program.messageAnswers << MessageBoxes::No;
    frame->close();
    frame = program.restart();
    QCOMPARE(frame->geometry(), moved);
    QVERIFY(!program.unexpectedDialog);
}

void tst_Session::documentsReopen_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("end");
    QTest::newRow("off") << false << u"closed"_s;
    QTest::newRow("on") << true << u"closed"_s;
    QTest::newRow("on, killed") << true << u"killed"_s;
    QTest::newRow("on, SIGTERM") << true << u"SIGTERM"_s;
    QTest::newRow("on, the session ends") << true << u"session"_s;
}

// Two files and an unsaved document are open when the run ends in the way the row names. With the
// option on, the next start must bring back the two files alone, with the second one active; with
// it off, a single Untitled document.
void tst_Session::documentsReopen()
{
    QFETCH(bool, on);
    QFETCH(QString, end);
    if (on)
        program.frame()->mnuOReopenAtStart->trigger();
    const QString first = program.tempPath(u"first.txt"_s);
    const QString second = program.tempPath(u"second.txt"_s);
    writeFile(first, "one\r\ntwo\r\nthree\r\n");
    writeFile(second, "another file\r\n");
    LoadDocument(first);
    frmNotePad *firstWindow = program.activeDocument();
    // Position 7 lies beyond the first line break, so a caret saved with one way of counting line
    // breaks and restored with another would land elsewhere.
    firstWindow->Text1->setSelStart(7);
    QFont font = firstWindow->Text1->font();
    font.setPointSize(15);
    firstWindow->Text1->setFont(font);
    firstWindow->subWindow()->setGeometry(QRect(20, 10, 230, 150));
    LoadDocument(second);
    frmNotePad *secondWindow = program.activeDocument();
    secondWindow->Text1->setSelStart(3);
    secondWindow->subWindow()->setGeometry(QRect(60, 40, 200, 120));
    // This document has no path to reopen it from. It is here to be left out, which the count of
    // two after the restart proves.
    FileCommands::NewDocument();
    QTest::keyClicks(program.activeDocument()->Text1, u"never saved"_s);
    frmNotePad *untitled = program.activeDocument();
    // The new document took the activation. It goes back to the second file, so that the last
    // checks can tell whether the active document is remembered.
    program.frame()->workspace()->setActiveSubWindow(secondWindow->subWindow());

    if (end == u"closed") {
        // The unsaved text makes the close ask. The answer must be queued first, because the
        // question comes while close() is still running.
        program.messageAnswers << MessageBoxes::No;
        program.frame()->close();
    } else if (end == u"killed") {
        // The unsaved text must be in its journal before the run is cut off, since the next start
        // is expected to ask about it.
        untitled->journal()->flush();
        // What the running program wrote, once the changes have settled.
        const auto stored = [](const QString &key) {
            return SettingsStore::Get(u"Pelwick"_s, u"Session"_s, key);
        };
        // Polls for up to ten seconds, because the session is written some time after the change.
        // The entries count from 1 in the order of opening, and a caret is stored as text: 7 for
        // the first file, 3 for the second.
        QTRY_VERIFY_WITH_TIMEOUT(stored(u"File2"_s) == second && stored(u"Caret1"_s) == u"7"_s
                && stored(u"Caret2"_s) == u"3"_s,
            10000);
    } else {
        if (end == u"SIGTERM") {
            // raise() signals this very process, so the test relies on the program's own handler:
            // the default action of SIGTERM would end the test run.
            std::raise(SIGTERM);
        } else {
            // Must come before close(): the unsaved document would otherwise bring up the save
            // question, and the message list has to stay empty.
            program.frame()->keepWorkForSessionEnd();
            // As the session manager ends the session: the frame is closed, asking nothing.
            program.frame()->close();
        }
        QTRY_VERIFY(Program::isEnding());
        QVERIFY(program.messages.isEmpty());
    }
    // A start after an end that kept the unsaved document's journal offers it: discarded here.
    if (end != u"closed")
        program.messageAnswers << MessageBoxes::No;
    program.restart();
    QVERIFY(!program.unexpectedDialog);
    // One question in each row. For "closed" it is the save prompt of the first run, otherwise the
    // recovery offer of the second, so the list has to outlive the restart.
    QCOMPARE(program.messages.size(), 1);
    if (!on) {
        QCOMPARE(OpenDocuments().size(), 1);
        QCOMPARE(OpenDocuments().first()->Caption(), u"Untitled"_s);
        return;
    }
    QCOMPARE(OpenDocuments().size(), 2);
    frmNotePad *firstAgain = windowOf(first);
    frmNotePad *secondAgain = windowOf(second);
    QVERIFY(firstAgain && secondAgain);
    QCOMPARE(firstAgain->Text1->SelStart(), 7);
    QCOMPARE(firstAgain->Text1->font().pointSize(), 15);
    QCOMPARE(firstAgain->subWindow()->geometry(), QRect(20, 10, 230, 150));
    QCOMPARE(secondAgain->Text1->SelStart(), 3);
    QCOMPARE(secondAgain->subWindow()->geometry(), QRect(60, 40, 200, 120));
    QCOMPARE(program.activeDocument(), secondAgain);
    // Putting back caret, font and place must not mark the file as changed, or closing it would
    // ask about text nobody touched.
    QVERIFY(!firstAgain->document().isModified());
}

void tst_Session::reopenedWindowsShowTheRecentFiles()
{
    program.frame()->mnuOReopenAtStart->trigger();
    const QString path = program.tempPath(u"listed.txt"_s);
    writeFile(path, "listed\r\n");
    // The file dialog takes its answer from this queue, so the path goes in before Open is
    // triggered.
    program.fileAnswers.enqueue(path);
    program.activeDocument()->mnuFOpen->trigger();
    QVERIFY(windowOf(path));

    program.messageAnswers << MessageBoxes::No;
    program.frame()->close();
    program.restart();
    QVERIFY(!program.unexpectedDialog);
    frmNotePad *again = windowOf(path);
    QVERIFY(again);
    // The reopened window's File menu, and the frame's, list the file.
    for (QMenu *menu : {again->mnuFile, program.frame()->mnuFile}) {
        dropDown(menu);
        const QStringList shown = visibleCaptions(menu);
        QVERIFY2(shown.contains(path), qPrintable(shown.join(u'|')));
        menu->close();
    }
}

void tst_Session::windowPlaceKeptWhileMinimisedOrMaximised_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("maximised") << true;
    QTest::newRow("minimised") << false;
}

void tst_Session::windowPlaceKeptWhileMinimisedOrMaximised()
{
    QFETCH(bool, maximised);
    program.frame()->mnuOReopenAtStart->trigger();
    const QString path = program.tempPath(u"placed.txt"_s);
    writeFile(path, "placed\r\n");
    LoadDocument(path);
    QMdiSubWindow *child = windowOf(path)->subWindow();
    const QRect place(30, 20, 240, 160);
    // Set while the window is still a normal one. Maximising or minimising replaces its current
    // geometry, so the program has to store the normal place apart from it.
    child->setGeometry(place);
    if (maximised)
        child->showMaximized();
    else
        child->showMinimized();

    program.messageAnswers << MessageBoxes::No;
    program.frame()->close();
    program.restart();
    QVERIFY(!program.unexpectedDialog);
    frmNotePad *again = windowOf(path);
    QVERIFY(again);
    child = again->subWindow();
    QCOMPARE(child->isMaximized(), maximised);
    QCOMPARE(child->isMinimized(), !maximised);
    // Restored, it goes back to where it was before.
    child->showNormal();
    QCOMPARE(child->geometry(), place);
}

void tst_Session::zoomReopens_data()
{
    // The zoom has its own column because the steps are uneven: two steps in add 25, one step out
    // takes 10.
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("zoom");
    QTest::newRow("in twice") << 2 << 125;
    QTest::newRow("out once") << -1 << 90;
    QTest::newRow("as it was") << 0 << 100;
}

// The zoom comes back with the file, the text at the size it had, and the Zoom menu goes on from
// there.
void tst_Session::zoomReopens()
{
    QFETCH(int, steps);
    QFETCH(int, zoom);
    program.frame()->mnuOReopenAtStart->trigger();
    const QString path = program.tempPath(u"zoomed.txt"_s);
    writeFile(path, "some text\r\n");
    LoadDocument(path);
    frmNotePad *window = program.activeDocument();
    // At most one of the two loops runs: 2 zooms in twice, -1 zooms out once, 0 does neither.
    for (int step = steps; step > 0; --step)
        window->mnuOZoomIn->trigger();
    for (int step = steps; step < 0; ++step)
        window->mnuOZoomOut->trigger();
    QCOMPARE(window->document().view().zoom, zoom);
    // Kept as a fraction, since a zoomed size need not be a whole number of points.
    const qreal shownSize = window->Text1->font().pointSizeF();

    program.messageAnswers << MessageBoxes::No;
    program.frame()->close();
    program.restart();
    QVERIFY(!program.unexpectedDialog);
    frmNotePad *again = windowOf(path);
    QVERIFY(again);
    QCOMPARE(again->document().view().zoom, zoom);
    QCOMPARE(again->Text1->font().pointSizeF(), shownSize);
    again->mnuOZoomReset->trigger();
    // Back at the window's own font size, which shows that the zoom was restored as a zoom and not
    // worked into the base font.
    QCOMPARE(again->Text1->font().pointSizeF(), again->font().pointSizeF());
}

QTEST_MAIN(tst_Session)
#include "tst_session.moc"
