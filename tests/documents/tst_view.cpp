/*
 * Runs the program with its main window and document windows, and checks what a user sees of a
 * document's view: the status bar, wrapping, zoom, tab width, line numbers, reloading and
 * printing. A test starts the shared fixture, often through startWithText, then acts by key, mouse
 * or menu and compares the widgets with the document's view state, the stored settings or the file
 * on disk. Settings are checked across runs by restarting the fixture, which makes earlier window
 * pointers stale. The printing tests write a PDF and read it back with pdftotext. After each test
 * cleanup ends the program, so that the next one starts afresh.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/Printing.h"
#include "documents/window/StatusBar.h"
#include "documents/window/frmNotePad.h"
#include "platform/files/SettingsStore.h"
#include "platform/text/LineNumberArea.h"
#include "platform/text/TextBox.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

namespace {

// The settings are stored under this pair of names. A test that plants or reads a stored choice
// must use the same pair as the program, or it looks in the wrong place.
const QString Application = QStringLiteral("Pelwick");
const QString Section = QStringLiteral("View");

// Looks the bar up through the current frame at each call, so a test that restarts the program
// doesn't keep a pointer to the bar of the run before.
StatusBar *statusBar()
{
    return frmMDI::instance()->StatusBar1;
}

// Chooses an item of the document's Options menu as a user does: the menu opened, then the item.
void choose(frmNotePad *document, QAction *item)
{
    dropDown(document->mnuOptions);
    item->trigger();
}

// The line has no spaces and no breaks, so its length alone decides whether the text box has to
// hold it in pieces.
QString longLine(int length)
{
    return QString(length, QLatin1Char('x'));
}

// The text pdftotext reads from a PDF file, or a null string when it can't.
QString pdfText(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // An empty path means that the tool is not installed where programs are searched for.
    if (tool.isEmpty())
        return QString();
    QProcess process;
    // The final "-" sends the text to standard output, so there is no second file to clean up.
    process.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // waitForFinished also returns false when the program couldn't start, so a failed launch, a
    // run of over 30 seconds and a nonzero exit code all end in the null string.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each word pdftotext finds on the first page, with its box in points.
struct PrintedWord
{
    QString text;
    QRectF box;
};

// Runs pdftotext with -bbox, which writes HTML with one word element per word, and picks the words
// out with a regular expression. "-l 1" stops after the first page. Positions are measured from
// the page's top left corner, with y growing downwards. The list is empty when the tool can't be
// run or fails, so callers check for that first.
QList<PrintedWord> pdfWords(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool,
        {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), path,
            QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Static, so the pattern is compiled once. Captures 1 to 4 are the box's left, top, right and
    // bottom, and capture 5 is the word, still with any HTML escapes in it.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PrintedWord> words;
    for (const QRegularExpressionMatch &match : word.globalMatch(html)) {
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.append({match.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

} // namespace

class tst_View : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot after every test function and every data row. The other private
    // slots are the tests themselves, apart from those ending in _data, which supply the rows for
    // the test of the same name.
    void cleanup();

    void statusBarLeavesTheWorkspaceItsSize();
    void statusBarShowsTheCaretAfterTyping();
    void statusBarShowsTheCaretAfterMovingAndSelecting();
    void statusBarCountsFileLinesInALongLineDocument();
    void statusBarColumnCountsCharacters_data();
    void statusBarColumnCountsCharacters();
    void statusBarShowsFormatAndZoom();
    void statusBarFieldsAreReadAsTheirTexts();
    void statusBarFieldsOfferTheFormatMenus();
    void statusBarSwitchIsRememberedAndEmptyWithoutDocuments();
    void wordWrapSwitchesTheHorizontalScrollBar();
    void zoomKeysScaleTheFontAndNeverType_data();
    void zoomKeysScaleTheFontAndNeverType();
    void zoomStaysWithinItsBoundsAndSurvivesAFontChange();
    void ctrlWheelZooms();
    void tabWidthCountsCharactersOfTheFont();
    void lineNumbersMakeRoomLeftOfTheText();
    void choicesApplyToNewDocuments();
    void brokenStoredChoicesFallBackToDefaults();
    void reloadAsksOnlyWhenThereAreChanges();
    void f5ReloadsOnceTheDocumentHasAFile();
    void printsToAPdfFile();
    void printedTabsAndMarginsAreThoseOfAPage();

private:
    // Returns null when the text box can't get the focus, so each caller checks the result before
    // using it.
    frmNotePad *startWithText(const QString &text, int selStart = 0);

    // One fixture serves all the tests. Its queues of answers and its list of messages are how a
    // test replies to dialogs and sees which ones were shown.
    ProgramFixture program;
};

// A failed check returns from its test at once, so the program is ended here and not in the tests.
// A window still visible afterwards counts as a failure.
void tst_View::cleanup()
{
    program.end();
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

// Starts the program, puts the text and the caret into its active document and gives the text box
// the focus. The focus comes last because the tests go on to send keys, some of which, such as F5,
// work as menu shortcuts and need an active window.
frmNotePad *tst_View::startWithText(const QString &text, int selStart)
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, text, selStart);
    if (!focusText(document))
        return nullptr;
    return document;
}

void tst_View::statusBarLeavesTheWorkspaceItsSize()
{
    frmMDI *frame = program.start();
    // The geometry is final only once the window is on the screen, so the sizes are compared after
    // this wait.
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QVERIFY(statusBar()->isVisible());
    QCOMPARE(statusBar()->geometry().bottom(), frame->rect().bottom());
    QVERIFY(statusBar()->lblPosition->geometry().right() <= statusBar()->width());
    // The size with the bar shown is the one the second run, without the bar, has to match.
    const QSize withBar = frame->workspace()->size();

    // The frame grows by the bar instead of the workspace shrinking.
    SettingsStore::Save(Application, Section, "StatusBar", "0");
    // The choice was stored above, before the restart, so that the new run starts with it.
    frame = program.restart();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QVERIFY(!statusBar()->isVisible());
    QCOMPARE(frame->workspace()->size(), withBar);
}

void tst_View::statusBarShowsTheCaretAfterTyping()
{
    frmNotePad *document = startWithText(QString());
    QVERIFY(document);
    QVERIFY(statusBar()->isVisible());
    // Lines and columns count from 1, so an empty document shows 1 and 1.
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 1, Col 1"));
    // A tab is one character of the column.
    QTest::keyClicks(document->Text1, "ab\tc");
    // Four characters were typed, the tab among them, so the caret is before column 5. Counting
    // the tab by its width on the screen would give a higher number.
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 1, Col 5"));
    QTest::keyClick(document->Text1, Qt::Key_Return);
    QTest::keyClicks(document->Text1, "x");
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 2, Col 2"));
    // The selection field is hidden while nothing is selected.
    QVERIFY(!statusBar()->lblSelection->isVisible());
}

void tst_View::statusBarShowsTheCaretAfterMovingAndSelecting()
{
    frmNotePad *document = startWithText(QStringLiteral("first\nsecond line\nthird"));
    QVERIFY(document);
    QTest::keyClick(document->Text1, Qt::Key_Down);
    QTest::keyClick(document->Text1, Qt::Key_End);
    // "second line" has 11 characters, so its end is column 12.
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 2, Col 12"));
    QTest::keyClick(document->Text1, Qt::Key_Home, Qt::ShiftModifier);
    // The position is that of the moving end of the selection. Shift+Home took it back to column 1
    // while the anchor stayed at the line's end.
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 2, Col 1"));
    QVERIFY(statusBar()->lblSelection->isVisible());
    QCOMPARE(statusBar()->lblSelection->text(), QStringLiteral("Sel 11"));
    QTest::keyClick(document->Text1, Qt::Key_A, Qt::ControlModifier);
    // The count includes the line breaks, one character each: 5 + 1 + 11 + 1 + 5 = 23.
    QCOMPARE(statusBar()->lblSelection->text(), QStringLiteral("Sel 23"));
    // Select All leaves the caret at the end of the text, after the five letters of "third".
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 3, Col 6"));
    QTest::keyClick(document->Text1, Qt::Key_Left);
    QVERIFY(!statusBar()->lblSelection->isVisible());
}

void tst_View::statusBarCountsFileLinesInALongLineDocument()
{
    // Over four times the largest block, so the first and third lines must each be split into
    // several pieces.
    const int length = TextBox::MaxBlockLength * 4 + 100;
    frmNotePad *document = startWithText(longLine(length) + "\nab\n" + longLine(length));
    QVERIFY(document);
    // Without pieces the rest of the test would prove nothing about them.
    QVERIFY(document->Text1->showsPieces());
    document->Text1->setSelStart(3000);
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 1, Col 3001"));
    document->Text1->setSelStart(length + 2);
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 2, Col 2"));
    QTest::keyClick(document->Text1, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 3, Col %1").arg(length + 1));
    QTest::keyClicks(document->Text1, "yz");
    // The two typed letters move the end from column length + 1 to length + 3.
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 3, Col %1").arg(length + 3));
    // A piece break is no line: the caret moving over one stays on the line.
    document->Text1->setSelStart(length + 4 + TextBox::MaxBlockLength);
    QTest::keyClick(document->Text1, Qt::Key_Right);
    QCOMPARE(statusBar()->lblPosition->text(),
        QStringLiteral("Ln 3, Col %1").arg(TextBox::MaxBlockLength + 2));
}

void tst_View::statusBarColumnCountsCharacters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    // One character to the reader, but two code units in a QString. A column worked out from
    // string offsets would come out too high.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Ten characters put the end at column 11. Counting code units would give 21.
    QTest::newRow("ten emoji") << emoji.repeated(10) << 11;
    QTest::newRow("512 emoji") << emoji.repeated(512) << 513;
    // Over a thousand characters the line is held in pieces.
    QTest::newRow("2,000 emoji, a long line") << emoji.repeated(2000) << 2001;
    // Five characters, two of them emoji, so the end is column 6 although the string has seven
    // code units.
    QTest::newRow("letters between") << QString("a" + emoji + "\u00e9" + emoji + "b") << 6;
}

// Puts the line second in the text, so that the column has to be counted from the line's start and
// not from the document's.
void tst_View::statusBarColumnCountsCharacters()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    frmNotePad *document = startWithText("first\n" + line);
    QVERIFY(document);
    // The end of the text, as the end of a wrapped line is that of the row on the screen.
    QTest::keyClick(document->Text1, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 2, Col %1").arg(column));
    // Left steps over a whole character. In the rows that end in an emoji that is two code units,
    // yet the column drops by just one.
    QTest::keyClick(document->Text1, Qt::Key_Left);
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 2, Col %1").arg(column - 1));
    // A letter typed at the line's start, far before the caret's piece of a long line, counts.
    document->Text1->setSelStart(6);
    QTest::keyClicks(document->Text1, "z");
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 2, Col 2"));
    QTest::keyClick(document->Text1, Qt::Key_End, Qt::ControlModifier);
    // The letter typed at the start moves the end one column on from where it was.
    QCOMPARE(statusBar()->lblPosition->text(), QStringLiteral("Ln 2, Col %1").arg(column + 1));
}

void tst_View::statusBarFieldsAreReadAsTheirTexts()
{
    frmNotePad *document = startWithText(QStringLiteral("one\ntwo\nthree"));
    QVERIFY(document);
    QTest::keyClick(document->Text1, Qt::Key_Down);
    QTest::keyClick(document->Text1, Qt::Key_End);
    // The zoom field is hidden at 100 %, so the document is zoomed to give the field a text to
    // read.
    QTest::keyClick(document->Text1, Qt::Key_Plus, Qt::ControlModifier);
    // A screen reader reads a field's text as its name, and what the field is as its description.
    const std::pair<QWidget *, QStringList> fields[] = {
        {statusBar()->lblPosition, {"Ln 2, Col 4", "Caret position"}},
        {statusBar()->lblZoom, {"110 %", "Zoom"}},
        {statusBar()->cmdEncoding, {"UTF-8", "Encoding"}},
        {statusBar()->cmdLineBreaks, {document->document().lineBreaksName(), "Line breaks"}},
    };
    // The first text of each pair is the expected name and the second the expected description.
    for (const auto &[field, texts] : fields) {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(field);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), texts.at(0));
        QCOMPARE(read->text(QAccessible::Description), texts.at(1));
    }
}

void tst_View::statusBarShowsFormatAndZoom()
{
    program.start();
    const QString path = program.tempPath("unix.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Despite the file's name its bytes start with a UTF-8 byte order mark and its lines end in CR
    // LF. The fields must follow the content.
    file.write("\xEF\xBB\xBFone\r\ntwo\r\n");
    // Closing writes out the buffered bytes, which LoadDocument needs to find on the disk.
    file.close();
    LoadDocument(path);
    frmNotePad *document = program.activeDocument();
    QVERIFY(document && document->document().path() == path);
    QCOMPARE(statusBar()->cmdEncoding->text(), QStringLiteral("UTF-8 with BOM"));
    QCOMPARE(statusBar()->cmdLineBreaks->text(), QStringLiteral("CR LF"));
    // At 100 % the zoom field stays hidden.
    QVERIFY(!statusBar()->lblZoom->isVisible());

    // The fields follow the active document.
    frmNotePad *untitled = openSlot();
    // The new window may become active only when events are handled, hence the retry. Reading the
    // fields sooner could show those of the first document.
    QTRY_COMPARE(program.activeDocument(), untitled);
    QCOMPARE(statusBar()->cmdEncoding->text(), QStringLiteral("UTF-8"));
    // A new document's breaks are the platform's.
    QCOMPARE(statusBar()->cmdLineBreaks->text(), untitled->document().lineBreaksName());
    // Except on Windows the platform's break is not CR LF, so the text must have changed from that
    // of the loaded file.
    QVERIFY(statusBar()->cmdLineBreaks->text() != QStringLiteral("CR LF")
        || QSysInfo::productType() == QLatin1String("windows"));
    QVERIFY(focusText(untitled));
    QTest::keyClick(untitled->Text1, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(statusBar()->lblZoom->isVisible());
    QCOMPARE(statusBar()->lblZoom->text(), QStringLiteral("110 %"));
    // Checked with the zoom field visible, so all four fields have a text to make room for.
    for (QWidget *field : std::initializer_list<QWidget *> {statusBar()->lblPosition,
             statusBar()->lblZoom, statusBar()->cmdEncoding, statusBar()->cmdLineBreaks}) {
        QVERIFY(!field->accessibleDescription().isEmpty());
        QVERIFY(field->width() >= field->sizeHint().width());
    }
}

// Each format button opens the very menu object of the active document, so the two ways of
// choosing can't drift apart.
void tst_View::statusBarFieldsOfferTheFormatMenus()
{
    frmNotePad *document = startWithText(QStringLiteral("text"));
    QVERIFY(document);
    const std::pair<QToolButton *, QMenu *> fields[]
        = {{statusBar()->cmdEncoding, document->mnuOEncoding},
            {statusBar()->cmdLineBreaks, document->mnuOLineBreaks}};
    for (const auto &[field, menu] : fields) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
        // The same choices, marked as the menu marks them, shown on the screen.
        int checked = 0;
        for (QAction *item : menu->actions())
            checked += item->isChecked() ? 1 : 0;
        // An encoding or a line break is a single choice, so exactly one item carries the mark.
        QCOMPARE(checked, 1);
        // The bar is at the bottom of the frame, where a menu opening downwards could run off the
        // screen.
        QVERIFY(menu->screen()->geometry().contains(menu->geometry()));
        // The menu has to be gone before the next round, which looks for the active popup again.
        menu->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    // Choosing CR there changes the field.
    QTest::mouseClick(statusBar()->cmdLineBreaks, Qt::LeftButton);
    QTRY_COMPARE(QApplication::activePopupWidget(), document->mnuOLineBreaks);
    // Triggering the action directly doesn't close the menu as a click on the item would, so it is
    // closed by hand in the next step.
    document->mnuOLineBreakName.at(2)->trigger();
    document->mnuOLineBreaks->close();
    QCOMPARE(statusBar()->cmdLineBreaks->text(), QStringLiteral("CR"));
}

void tst_View::statusBarSwitchIsRememberedAndEmptyWithoutDocuments()
{
    frmNotePad *document = startWithText(QString());
    QVERIFY(document);
    dropDown(document->mnuOptions);
    QVERIFY(document->mnuOStatusBar->isChecked());
    choose(document, document->mnuOStatusBar);
    QVERIFY(!statusBar()->isVisible());
    // The choice is stored as soon as it is made, not when the program ends.
    QCOMPARE(SettingsStore::Get(Application, Section, "StatusBar"), QStringLiteral("0"));

    program.restart();
    QVERIFY(!statusBar()->isVisible());
    // The document of the first run went with it, so the pointer is fetched again.
    document = program.activeDocument();
    dropDown(document->mnuOptions);
    QVERIFY(!document->mnuOStatusBar->isChecked());
    choose(document, document->mnuOStatusBar);
    QVERIFY(statusBar()->isVisible());

    // With no document the bar shows nothing, and keeps its place; the frame's own Options
    // menu switches it.
    closeEveryDocument();
    // The fields disappear together with the last document, while the bar itself stays visible.
    QTRY_VERIFY(!statusBar()->lblPosition->isVisible());
    QVERIFY(statusBar()->isVisible());
    QVERIFY(!statusBar()->cmdEncoding->isVisible());
    frmMDI *frame = frmMDI::instance();
    // With no document open there is no document menu, so the frame's own Options menu has to show
    // and switch the same setting.
    dropDown(frame->mnuOptions);
    QVERIFY(frame->mnuOStatusBar->isChecked());
    frame->mnuOStatusBar->trigger();
    QVERIFY(!statusBar()->isVisible());
    dropDown(frame->mnuOptions);
    QVERIFY(!frame->mnuOStatusBar->isChecked());
}

void tst_View::wordWrapSwitchesTheHorizontalScrollBar()
{
    // 1,000 characters without a break. That isn't over the thousand from which a line is held in
    // pieces, so the text is one block and its line count can fall to 1.
    frmNotePad *document = startWithText(QStringLiteral("word ").repeated(200));
    QVERIFY(document);
    QScrollBar *horizontal = document->Text1->horizontalScrollBar();
    QVERIFY(!horizontal->isVisible());
    // lineCount counts the rows after wrapping, not the breaks in the text.
    QVERIFY(document->Text1->document()->lineCount() > 1);
    dropDown(document->mnuOptions);
    QVERIFY(document->mnuOWordWrap->isChecked());

    choose(document, document->mnuOWordWrap);
    QVERIFY(!document->document().view().wordWrap);
    QTRY_VERIFY(horizontal->isVisible());
    // A maximum above zero means that there is text to scroll to, not merely a visible bar.
    QVERIFY(horizontal->maximum() > 0);
    QCOMPARE(document->Text1->document()->lineCount(), 1);
    // Wrapping changes the layout alone. No break may find its way into the text.
    QCOMPARE(document->Text1->Text(), QStringLiteral("word ").repeated(200));

    choose(document, document->mnuOWordWrap);
    QTRY_VERIFY(!horizontal->isVisible());
    QVERIFY(document->Text1->document()->lineCount() > 1);
}

void tst_View::zoomKeysScaleTheFontAndNeverType_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("zoom");

    const auto ctrl = Qt::ControlModifier;
    // The keypad modifier is what tells a keypad key from the key of the same code in the main
    // block.
    const auto keypad = Qt::ControlModifier | Qt::KeypadModifier;
    QTest::newRow("Ctrl+plus") << QKeyCombination(ctrl, Qt::Key_Plus) << 110;
    QTest::newRow("Ctrl+equal") << QKeyCombination(ctrl, Qt::Key_Equal) << 110;
    QTest::newRow("Ctrl+minus") << QKeyCombination(ctrl, Qt::Key_Minus) << 90;
    // The reset rows expect 100, just as the rows for keys that do nothing. The test tells them
    // apart by zooming in before it presses 0.
    QTest::newRow("Ctrl+0") << QKeyCombination(ctrl, Qt::Key_0) << 100;
    QTest::newRow("Ctrl+keypad plus") << QKeyCombination(keypad, Qt::Key_Plus) << 110;
    QTest::newRow("Ctrl+keypad minus") << QKeyCombination(keypad, Qt::Key_Minus) << 90;
    QTest::newRow("Ctrl+keypad 0") << QKeyCombination(keypad, Qt::Key_0) << 100;
    // Other keypad keys with Ctrl do nothing at all.
    QTest::newRow("Ctrl+keypad 5") << QKeyCombination(keypad, Qt::Key_5) << 100;
    QTest::newRow("Ctrl+keypad star") << QKeyCombination(keypad, Qt::Key_Asterisk) << 100;
}

void tst_View::zoomKeysScaleTheFontAndNeverType()
{
    QFETCH(QKeyCombination, key);
    QFETCH(int, zoom);

    frmNotePad *document = startWithText(QStringLiteral("keep me"), 2);
    QVERIFY(document);
    // Selects "ep " in "keep me", from offset 2. A key that typed something would replace the
    // selection, so both the text and the selection would show it.
    document->Text1->setSelLength(3);
    // Taken before any zooming, as the size that the expected one is worked out from.
    const qreal size = document->Text1->font().pointSizeF();
    // From 100 % a reset would change nothing and would pass even if the key did no work, so both
    // the main and the keypad 0 start from 110 %.
    const bool fromZoomed = key.key() == Qt::Key_0;
    if (fromZoomed) {
        QTest::keyClick(document->Text1, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(document->document().view().zoom, 110);
    }
    QTest::keyClick(document->Text1, key.key(), key.keyboardModifiers());
    QCOMPARE(document->Text1->Text(), QStringLiteral("keep me"));
    QCOMPARE(document->Text1->SelText(), QStringLiteral("ep "));
    // Zooming is no edit and must not make the document ask to be saved.
    QVERIFY(!document->document().isModified());
    QCOMPARE(document->document().view().zoom, zoom);
    // At 110 % the font is 1.1 times its first size, and at 90 % it is 0.9 times.
    QCOMPARE(document->Text1->font().pointSizeF(), size * zoom / 100);
}

void tst_View::zoomStaysWithinItsBoundsAndSurvivesAFontChange()
{
    frmNotePad *document = startWithText(QStringLiteral("text"));
    QVERIFY(document);
    const qreal size = document->Text1->font().pointSizeF();
    // More steps than it takes to reach the limit, so the extra ones must leave the zoom at 400 %.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(document->Text1, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(document->document().view().zoom, 400);
    QCOMPARE(document->Text1->font().pointSizeF(), size * 4);
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(document->Text1, Qt::Key_Minus, Qt::ControlModifier);
    // Thirty steps down from 400 % reach the lower limit of 25 %.
    QCOMPARE(document->document().view().zoom, 25);

    QTest::keyClick(document->Text1, Qt::Key_0, Qt::ControlModifier);
    QTest::keyClick(document->Text1, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(document->Text1, Qt::Key_Plus, Qt::ControlModifier);
    // The steps are not all equal: from 100 % the first press gives 110 % and the second 125 %.
    QCOMPARE(document->document().view().zoom, 125);
    QAction *otherFont = document->mnuFontName.last();
    otherFont->trigger();
    QCOMPARE(document->Text1->font().family(), otherFont->data().toString());
    // The new font keeps the zoom, at 1.25 times the unzoomed size. Taking the zoomed size as the
    // new base would apply the zoom twice.
    QCOMPARE(document->Text1->font().pointSizeF(), size * 1.25);

    // Zoom is each document's own.
    frmNotePad *second = openSlot();
    QCOMPARE(second->document().view().zoom, 100);
    // The second document has the unzoomed size, though the first is at 125 %.
    QCOMPARE(second->Text1->font().pointSizeF(), size);
}

void tst_View::ctrlWheelZooms()
{
    frmNotePad *document = startWithText(QStringLiteral("line\n").repeated(100));
    QVERIFY(document);
    QWidget *viewport = document->Text1->viewport();
    const QPoint at = viewport->rect().center();
    // A delta of 120 is one notch of an ordinary wheel. The event goes to the viewport, which is
    // the widget under the pointer when a user turns the wheel over the text.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
            modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(document->document().view().zoom, 110);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    // Two notches back take the zoom from 110 to 100 and then to 90.
    QCOMPARE(document->document().view().zoom, 90);
    // Parts of a notch add up to one step.
    wheel(60, Qt::ControlModifier);
    // Half a notch, 60 of 120, changes nothing yet. It is remembered, and the next 60 completes
    // the step.
    QCOMPARE(document->document().view().zoom, 90);
    wheel(60, Qt::ControlModifier);
    QCOMPARE(document->document().view().zoom, 100);
    // Two notches in a single event count as two steps, from 100 to 80.
    wheel(-240, Qt::ControlModifier);
    QCOMPARE(document->document().view().zoom, 80);
    // Without Ctrl the wheel scrolls, as ever.
    wheel(-120, Qt::NoModifier);
    QCOMPARE(document->document().view().zoom, 80);
    QVERIFY(document->Text1->verticalScrollBar()->value() > 0);
}

void tst_View::tabWidthCountsCharactersOfTheFont()
{
    frmNotePad *document = startWithText(QStringLiteral("\tx"));
    QVERIFY(document);
    // Measures the font as it is at the time of the call, so the expected width grows when the
    // document is zoomed.
    auto spaces = [document](int count) {
        return QFontMetricsF(document->Text1->font()).horizontalAdvance(QLatin1Char(' ')) * count;
    };
    QCOMPARE(document->Text1->tabStopDistance(), spaces(8));
    dropDown(document->mnuOptions);
    QCOMPARE(document->mnuOTabWidthItem.size(), 3);
    // The items stand in the order 2, 4 and 8, and the default of 8 is the one marked.
    QVERIFY(document->mnuOTabWidthItem.at(2)->isChecked());
    document->mnuOTabWidthItem.at(1)->trigger();
    QCOMPARE(document->document().view().tabWidth, 4);
    QCOMPARE(document->Text1->tabStopDistance(), spaces(4));
    // The caret after the tab stands four spaces in.
    document->Text1->setSelStart(1);
    // A new cursor is at the start of the document, so subtracting its position takes out the
    // margin left of the text and leaves just the width of the tab.
    const int indent = document->Text1->cursorRect().left()
        - document->Text1->cursorRect(QTextCursor(document->Text1->document())).left();
    // The caret's rectangle is in whole pixels while the font's widths are fractions, hence the
    // tolerance of one pixel.
    QVERIFY(qAbs(indent - spaces(4)) <= 1);

    QTest::keyClick(document->Text1, Qt::Key_Plus, Qt::ControlModifier);
    // Zooming changes the width of a space, so the stop has to be set again to stay four of them
    // wide.
    QCOMPARE(document->Text1->tabStopDistance(), spaces(4));
    document->mnuOTabWidthItem.at(0)->trigger();
    QCOMPARE(document->Text1->tabStopDistance(), spaces(2));
    QCOMPARE(SettingsStore::Get(Application, Section, "TabWidth"), QStringLiteral("2"));
}

void tst_View::lineNumbersMakeRoomLeftOfTheText()
{
    frmNotePad *document = startWithText(QStringLiteral("a\nb\nc"));
    QVERIFY(document);
    auto *area = document->Text1->findChild<LineNumberArea *>();
    QVERIFY(area);
    QVERIFY(!area->isVisible());
    // Where the text starts without line numbers, to be compared with the place it moves to and
    // back from.
    const int left = document->Text1->viewport()->x();
    dropDown(document->mnuOptions);
    QVERIFY(!document->mnuOLineNumbers->isChecked());
    choose(document, document->mnuOLineNumbers);
    QVERIFY(area->isVisible());
    QVERIFY(!area->accessibleName().isEmpty());
    // The margin takes effect through the layout, which may come after the menu action, so the
    // check is retried.
    QTRY_VERIFY(document->Text1->viewport()->x() > left);
    // QRect's right edge is its last pixel inside, so one more is where the text has to start: no
    // gap and no overlap.
    QCOMPARE(area->geometry().right() + 1, document->Text1->viewport()->x());
    QVERIFY(area->width() >= QFontMetrics(document->Text1->font()).horizontalAdvance("9"));
    // The margin draws something besides its background.
    const QImage image = area->grab().toImage();
    // The corner pixel is taken as the background, and the search stops at the first pixel that
    // differs from it.
    const QRgb background = image.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y) {
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixel(x, y) != background;
    }
    QVERIFY(drawn);

    choose(document, document->mnuOLineNumbers);
    QVERIFY(!area->isVisible());
    QTRY_COMPARE(document->Text1->viewport()->x(), left);
}

void tst_View::choicesApplyToNewDocuments()
{
    frmNotePad *document = startWithText(QString());
    QVERIFY(document);
    choose(document, document->mnuOWordWrap);
    choose(document, document->mnuOLineNumbers);
    document->mnuOTabWidthItem.at(1)->trigger();
    // Zoomed on purpose, to show that unlike the other three choices the zoom is not handed to new
    // documents.
    QTest::keyClick(document->Text1, Qt::Key_Plus, Qt::ControlModifier);

    frmNotePad *second = openSlot();
    const Document::View view = second->document().view();
    QVERIFY(!view.wordWrap);
    QVERIFY(view.lineNumbers);
    QCOMPARE(view.tabWidth, 4);
    QCOMPARE(view.zoom, 100);
    // The choice has to reach the text box too, not just the stored view state.
    QCOMPARE(second->Text1->lineWrapMode(), QPlainTextEdit::NoWrap);

    // And to those of the next run.
    program.restart();
    const Document::View next = program.activeDocument()->document().view();
    QVERIFY(!next.wordWrap);
    QVERIFY(next.lineNumbers);
    QCOMPARE(next.tabWidth, 4);
}

void tst_View::brokenStoredChoicesFallBackToDefaults()
{
    program.start();
    // None of these is a value the program stores for the setting. 7, for one, is a number but not
    // among the widths of 2, 4 and 8.
    SettingsStore::Save(Application, Section,
        {{"WordWrap", "maybe"}, {"LineNumbers", ""}, {"TabWidth", "7"}, {"StatusBar", "yes"}});
    program.restart();
    const Document::View view = program.activeDocument()->document().view();
    // Compares the whole view with a default one, so a bad value in one setting may not spoil
    // another either.
    QCOMPARE(view, Document::View {});
    QVERIFY(statusBar()->isVisible());
    // The user isn't told about unusable settings. They are passed over silently.
    QVERIFY(program.messages.isEmpty());
}

void tst_View::reloadAsksOnlyWhenThereAreChanges()
{
    program.start();
    const QString path = program.tempPath("notes.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("on disk\r\n");
    file.close();
    LoadDocument(path);
    frmNotePad *document = program.activeDocument();
    QVERIFY(focusText(document));

    // Unchanged: read again at once. (The menu is opened first: coming back from it the frame
    // would look at the file, and ask about the change itself.)
    dropDown(document->mnuFile);
    QVERIFY(document->mnuFReload->isEnabled());
    // Opening for writing alone empties the file first, so the new text replaces the old.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("changed on disk\r\n");
    file.close();
    document->mnuFReload->trigger();
    QVERIFY(program.messages.isEmpty());
    // The file's CR LF is a single line feed in the text box.
    QCOMPARE(document->Text1->Text(), QStringLiteral("changed on disk\n"));

    // With changes: No keeps them.
    QTest::keyClicks(document->Text1, "mine ");
    const QString mine = document->Text1->Text();
    // The answer is queued first because the question is asked and answered while trigger runs.
    program.messageAnswers.enqueue(MessageBoxes::No);
    document->mnuFReload->trigger();
    // The count covers the whole run, so it also shows that the reload without changes asked
    // nothing.
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(program.messages.at(0).prompt.contains(path));
    QCOMPARE(program.messages.at(0).buttons, int(MessageBoxes::YesNoExclamation));
    QCOMPARE(document->Text1->Text(), mine);
    QVERIFY(document->document().isModified());

    // Yes reads the file.
    program.messageAnswers.enqueue(MessageBoxes::Yes);
    document->mnuFReload->trigger();
    QCOMPARE(document->Text1->Text(), QStringLiteral("changed on disk\n"));
    // After reading the file again the text is that of the disk, so the document counts as
    // unchanged.
    QVERIFY(!document->document().isModified());

    // An untitled document has no file to read.
    frmNotePad *untitled = openSlot();
    dropDown(untitled->mnuFile);
    QVERIFY(!untitled->mnuFReload->isEnabled());
}

void tst_View::f5ReloadsOnceTheDocumentHasAFile()
{
    frmNotePad *document = startWithText(QStringLiteral("kept\n"));
    QVERIFY(document);
    QCOMPARE(document->mnuFReload->shortcut(), QKeySequence(Qt::Key_F5));
    // Untitled, there is nothing to read again.
    QTest::keyClick(document->Text1, Qt::Key_F5);
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(document->Text1->Text(), QStringLiteral("kept\n"));

    // Named by Save As (its menu never opened), F5 reads the file again.
    const QString path = program.tempPath("named.txt");
    // The path is the answer to the file dialog that Save As opens, so it is queued before the key
    // is pressed.
    program.fileAnswers.enqueue(path);
    QTest::keyClick(document->Text1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(document->document().path(), path);
    // The focus is given back to the text box after the dialog, so that the typing and F5 reach
    // it.
    QVERIFY(focusText(document));
    QTest::keyClicks(document->Text1, "mine ");
    program.messageAnswers.enqueue(MessageBoxes::Yes);
    QTest::keyClick(document->Text1, Qt::Key_F5);
    // One message in the whole test: neither the F5 without a file nor Save As asked anything.
    QCOMPARE(program.messages.size(), 1);
    QVERIFY(program.messages.at(0).prompt.contains(path));
    // The file was saved before "mine " was typed, so reading it again takes those letters away.
    QCOMPARE(document->Text1->Text(), QStringLiteral("kept\n"));
    QVERIFY(!document->document().isModified());
}

// The document is there for its font alone. The text printed is the list of 150 numbered lines,
// long enough to need a second page.
void tst_View::printsToAPdfFile()
{
    frmNotePad *document = startWithText(QString());
    QVERIFY(document);
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Line number %1 of the printed notes").arg(i);
    const QString path = program.tempPath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QVERIFY(Printing::PrintText(
        printer, lines.join('\n'), document->Text1->font(), QStringLiteral("notes.txt"), 8));
    // These checks of the file itself need no outside tool, so they run on Windows too, before the
    // skip.
    QVERIFY(QFileInfo(path).size() > 1000);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");

#ifdef Q_OS_WIN
    QSKIP("pdftotext, which reads the pages back, is a program of the build machine, out of "
          "the Windows tests' reach");
#endif
    const QString text = pdfText(path);
    QVERIFY2(!text.isNull(), "pdftotext (poppler-utils, in scripts/setup) could not read the PDF");
    QVERIFY(text.contains("Line number 1 of the printed notes"));
    QVERIFY(text.contains("Line number 150 of the printed notes"));
    QVERIFY(text.contains("notes.txt"));
    // Several pages, each numbered; no line lost between them.
    const int pages = int(text.count(QLatin1Char('\f'))) + (text.endsWith('\f') ? 0 : 1);
    QVERIFY(pages >= 2);
    QVERIFY(text.contains(QStringLiteral("Page 1 of %1").arg(pages)));
    // The one argument replaces both places, so with 3 pages this looks for "Page 3 of 3".
    QVERIFY(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    for (const QString &line : std::as_const(lines))
        QVERIFY2(text.contains(line + "\n") || text.contains(line + " "), qPrintable(line));
}

void tst_View::printedTabsAndMarginsAreThoseOfAPage()
{
#ifdef Q_OS_WIN
    QSKIP("pdftotext, which reads the pages back, is a program of the build machine, out of "
          "the Windows tests' reach");
#endif
    frmNotePad *document = startWithText(QString());
    QVERIFY(document);
    const QString path = program.tempPath("tabs.pdf");
    // The printer comes from the program and isn't built here, as its page setup is what the
    // margins below are measured against.
    const std::unique_ptr<QPrinter> printer = Printing::NewPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    const QFont font = document->Text1->font();
    constexpr int TabWidth = 8;
    QVERIFY(Printing::PrintText(
        *printer, QStringLiteral("a\tb\tc\td\te"), font, QStringLiteral("tabs.txt"), TabWidth));

    const QList<PrintedWord> printed = pdfWords(path);
    QVERIFY2(
        !printed.isEmpty(), "pdftotext (poppler-utils, in scripts/setup) could not read the PDF");
    QList<PrintedWord> words = printed;
    // The page also carries the header and the page number. Only single letters from a to e belong
    // to the printed text, and there must be five of them.
    words.removeIf([](const PrintedWord &word) {
        return word.text.size() != 1 || word.text.at(0) < u'a' || word.text.at(0) > u'e';
    });
    QCOMPARE(words.size(), 5);
    // One line, a stop every eight spaces of the font: on the screen, 8 spaces are as wide.
    const qreal pointsPerPixel = 72.0 / printer->resolution();
    // The font is measured in printer dots and turned into points, 72 to the inch. At 600 dots to
    // the inch, for example, a dot is 0.12 points.
    const qreal stop = QFontMetricsF(font, printer.get()).horizontalAdvance(QLatin1Char(' '))
        * TabWidth * pointsPerPixel;
    const qreal onScreen = QFontMetricsF(font, document->Text1).horizontalAdvance(QLatin1Char(' '))
        * TabWidth * 72.0 / document->Text1->logicalDpiX();
    // Fonts are measured in coarser steps on the screen than on the printer, so a difference of up
    // to a tenth is accepted.
    QVERIFY2(qAbs(stop - onScreen) < onScreen * 0.1,
        qPrintable(QStringLiteral("%1 pt printed, %2 pt on the screen").arg(stop).arg(onScreen)));
    for (qsizetype i = 1; i < words.size(); ++i) {
        // Equal tops mean that all five letters are on one line.
        QCOMPARE(words.at(i).box.top(), words.at(0).box.top());
        // Each letter is narrower than a stop, so the tab after it leads to the very next stop,
        // and neighbouring letters start exactly one stop apart.
        const qreal step = words.at(i).box.left() - words.at(i - 1).box.left();
        QVERIFY2(qAbs(step - stop) < 1.0,
            qPrintable(
                QStringLiteral("a stop %1 pt from the one before, not %2 pt").arg(step).arg(stop)));
    }
    // The header and the text start 15 mm in from the page's left and top edges.
    constexpr qreal Margin = 15 / 25.4 * 72;
    // Searched in the full list, since the filter above took the header out of the other one. The
    // 15 mm margin comes to about 42.5 points.
    const auto header = std::find_if(printed.cbegin(), printed.cend(),
        [](const PrintedWord &word) { return word.text == QLatin1String("tabs.txt"); });
    QVERIFY(header != printed.cend());
    for (const QRectF &box : {header->box, words.at(0).box})
        QVERIFY2(qAbs(box.left() - Margin) < 1.0,
            qPrintable(QStringLiteral("%1 pt in from the left edge").arg(box.left())));
    // The box may begin a little below the margin, so the range runs from 1 point above it to 12
    // below, about 41.5 to 54.5 points.
    QVERIFY2(header->box.top() > Margin - 1 && header->box.top() < Margin + 12,
        qPrintable(QStringLiteral("the header %1 pt from the top edge").arg(header->box.top())));
    // With y growing downwards, a greater top than the header's bottom means that the text is
    // clear of it.
    QVERIFY(words.at(0).box.top() > header->box.bottom());
}

// Supplies a main function that creates the application object the widgets need and runs the
// tests. The moc file is included below because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(tst_View)
#include "tst_view.moc"
