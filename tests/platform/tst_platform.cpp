/*
 * Tests the platform layer through its public calls: unit conversion, the text box, menus, message
 * boxes, the file dialog's data, date text and the busy pointer. Table-driven tests pair a data
 * slot, which fills named columns, with the slot that fetches them, while the others build their
 * own widgets. The text box tests compare the text a caller sees with the blocks in the Qt
 * document, which differ once a long line is split for display. Message box and file dialog
 * handlers are process-wide, so a test that installs one puts an empty one back at its end for the
 * tests after it.
 */
#include "platform/FileDialog.h"
#include "platform/Menus.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

// Qt Test runs the private slots in the order they are declared. It calls a slot whose name ends
// in _data first, then runs the slot of the same name once for each row, on a fresh pass through
// the function body.
class tst_Platform : public QObject
{
    Q_OBJECT

private slots:
    void twipsRoundToPixels_data();
    void twipsRoundToPixels();
    void textBoxSelection_data();
    void textBoxSelection();
    void textBoxSelTextReplacesTheSelection();
    void textBoxRaisesChangeForProgramAndUser();
    void textBoxShiftReturnTypesALineBreak();
    void reservedShortcutsBeatTheTextBox();
    void longLinesKeepTheirText_data();
    void longLinesKeepTheirText();
    void longLineSelectionCountsOnlyText_data();
    void longLineSelectionCountsOnlyText();
    void longLineEditsNeverLoseABreak();
    void bigTextsComeInSteps_data();
    void bigTextsComeInSteps();
    void removalsKeepTheMarksOfTheirFirstLine_data();
    void removalsKeepTheMarksOfTheirFirstLine();
    void menuBarHostShowsOnlyOneSetOfMenus();
    void messageBoxShowsTheApplicationTitle();
    void messageBoxShowsMarkupAsWritten_data();
    void messageBoxShowsMarkupAsWritten();
    void messageBoxShowsItsPromptAsPlainText();
    void fileDialogFilterBecomesNameFilters();
    void generalDateTimeHasNoTimeZone();
    void generalDateTimeLeavesNoTraceOfTheZone_data();
    void generalDateTimeLeavesNoTraceOfTheZone();
    void busyPointerStaysBalanced();
};

// The rows give the scale: 405 twips for 27 pixels is 15 twips to a pixel, and 5520 / 15 = 368.
void tst_Platform::twipsRoundToPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("toolbar strip") << 405 << 27;
    QTest::newRow("frame width") << 5520 << 368;
    QTest::newRow("edit button") << 375 << 25;
    QTest::newRow("rounds half up") << 2625 << 175;
}

void tst_Platform::twipsRoundToPixels()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(Twips::toPixels(twips), pixels);
}

// In "ab\ncde" the offsets are a=0, b=1, the line break=2, c=3, d=4 and e=5, so the text ends at
// 6. Start 4 with length 10 is cut to 2 characters, and start 99 is moved to 6, where nothing is
// left to select.
void tst_Platform::textBoxSelection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("selText");
    QTest::newRow("inside") << 1 << 3 << 1 << 3 << "b\nc";
    QTest::newRow("line break is one character") << 2 << 1 << 2 << 1 << "\n";
    QTest::newRow("length clamped at the end") << 4 << 10 << 4 << 2 << "de";
    QTest::newRow("start clamped at the end") << 99 << 1 << 6 << 0 << "";
}

void tst_Platform::textBoxSelection()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, selText);

    TextBox box;
    box.setText(QStringLiteral("ab\ncde"));
    QCOMPARE(box.Text(), QStringLiteral("ab\ncde"));
    QCOMPARE(box.textLength(), 6);
    // The start goes in before the length, because the length is measured and clamped from it.
    // Reading the values back shows what the box made of them, not what was asked for.
    box.setSelStart(start);
    box.setSelLength(length);
    QCOMPARE(box.SelStart(), selStart);
    QCOMPARE(box.SelLength(), selLength);
    QCOMPARE(box.SelText(), selText);
}

// Replacing a selection leaves the caret behind the inserted text with nothing selected: it starts
// at 4, three characters go in with the line break counted as one, and the caret ends at 7.
void tst_Platform::textBoxSelTextReplacesTheSelection()
{
    TextBox box;
    box.setText(QStringLiteral("one two"));
    box.setSelStart(4);
    box.setSelLength(3);
    box.setSelText(QStringLiteral("2\n3"));
    QCOMPARE(box.Text(), QStringLiteral("one 2\n3"));
    QCOMPARE(box.SelStart(), 7);
    QCOMPARE(box.SelLength(), 0);
    // A no-break space must survive: the raw text keeps it.
    box.setText(QStringLiteral("a\u00a0b"));
    QCOMPARE(box.Text(), QStringLiteral("a\u00a0b"));
}

// One change signal is due for each change of text, whether it comes from the program or from a
// key. A change of font alters the document's look but not its text, so it must raise none.
void tst_Platform::textBoxRaisesChangeForProgramAndUser()
{
    TextBox box;
    box.show();
    QSignalSpy changes(&box, &TextBox::changed);
    box.setText(QStringLiteral("abc"));
    // Exactly one signal, however many steps the box needs to replace its contents.
    QCOMPARE(changes.size(), 1);
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("d"));
    QCOMPARE(changes.size(), 2);
    QFont font = box.font();
    // Flipping bold guarantees that the font really differs from the current one, whatever the
    // default is.
    font.setBold(!font.bold());
    box.setFont(font);
    QCOMPARE(changes.size(), 2);
}

// Qt's text edits normally answer Shift+Return with a line separator inside the same block. The
// block count of 2 shows that a real paragraph break was made instead, which the text alone might
// not tell.
void tst_Platform::textBoxShiftReturnTypesALineBreak()
{
    TextBox box;
    box.show();
    box.setText(QStringLiteral("ab"));
    box.setSelStart(1);
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(box.Text(), QStringLiteral("a\nb"));
    QCOMPARE(box.document()->blockCount(), 2);
    QCOMPARE(box.SelStart(), 2);
}

// A key that both the editor and a menu item want goes to the editor by default. Only the
// sequences given to setReservedShortcuts are passed on to the menu.
void tst_Platform::reservedShortcutsBeatTheTextBox()
{
    QMainWindow window;
    auto *box = new TextBox(&window);
    window.setCentralWidget(box);
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction *del = Menus::addItem(menu, QStringLiteral("De&lete"), QKeySequence(Qt::Key_Delete));
    QSignalSpy fired(del, &QAction::triggered);
    window.show();
    window.activateWindow();
    // Shortcuts work only in the active window, so a key sent earlier could miss the menu and make
    // the second half fail.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    box->setText(QStringLiteral("abc"));

    // The caret stands at the start after setText, so Delete removes the "a" and the menu item
    // stays quiet.
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(fired.size(), 0);
    QCOMPARE(box->Text(), QStringLiteral("bc"));

    // With the key reserved, the same press fires the item once and the text stays "bc": the box
    // must not act on the key as well.
    box->setReservedShortcuts({QKeySequence(Qt::Key_Delete)});
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(fired.size(), 1);
    QCOMPARE(box->Text(), QStringLiteral("bc"));
}

namespace {

// Builds a line whose characters depend on their position, so that a lost, doubled or moved piece
// shows up in a comparison. With spaces, each ninth character is a blank: "abcdefgh jklm" and so
// on, the letter at index 8 giving way to it. Without spaces there is no word boundary at which a
// line could be cut.
QString longLine(int length, bool spaces)
{
    QString line;
    for (int i = 0; i < length; ++i)
        line += (spaces && i % 9 == 8) ? QChar(' ') : QChar('a' + i % 26);
    return line;
}

} // namespace

// The rows vary where a line can be cut: at words, in the middle of letters, beside short lines
// and a final line break, and at exactly the limit. In the last row the leading "a" puts the first
// half of each pair at an odd index, so a cut at an even index would split a character in two.
void tst_Platform::longLinesKeepTheirText_data()
{
    QTest::addColumn<QString>("text");
    const QString words = longLine(5000, true);
    const QString letters = longLine(5000, false);
    QTest::newRow("one long line of words") << words;
    QTest::newRow("one long line without spaces") << letters;
    QTest::newRow("long line between short ones") << "short\n" + letters + "\nend\n";
    QTest::newRow("exactly one piece") << longLine(TextBox::MaxBlockLength, false);
    QTest::newRow("surrogate pairs at the cut")
        << QStringLiteral("a") + QStringLiteral("\U0001F600").repeated(TextBox::MaxBlockLength);
}

// Splitting a long line into blocks must stay invisible to callers. The same text has to come back
// from the whole contents, the selection, the clipboard data and a paste into another box, with no
// display break turned into a line break.
void tst_Platform::longLinesKeepTheirText()
{
    QFETCH(QString, text);
    TextBox box;
    box.setText(text);
    QCOMPARE(box.Text(), text);
    QCOMPARE(box.textLength(), text.size());
    // A block that begins with a low surrogate would mean that the cut went through a pair,
    // leaving half a character on each side.
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.text().isEmpty() || !block.text().front().isLowSurrogate());
    box.selectAll();
    QCOMPARE(box.SelText(), text);
    // The caller owns the mime data that this call returns, and the pointer frees it after the
    // paste below has used it.
    QScopedPointer<QMimeData> copied(box.createMimeDataFromSelection());
    QCOMPARE(copied->text(), text);

    TextBox pasted;
    pasted.insertFromMimeData(copied.data());
    QCOMPARE(pasted.Text(), text);
}

// The starts and lengths are counted in the caller's text, relative to the piece length, so that
// the rows stay on the boundaries if the limit changes. The last row ends exactly at character
// 5000.
void tst_Platform::longLineSelectionCountsOnlyText_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    const int piece = TextBox::MaxBlockLength;
    QTest::newRow("inside the first piece") << 10 << 20;
    QTest::newRow("across a piece boundary") << piece - 5 << 10;
    QTest::newRow("starting on a boundary") << piece << 3;
    QTest::newRow("ending on a boundary") << piece - 3 << 3;
    QTest::newRow("over several pieces") << 7 << 3 * piece;
    QTest::newRow("to the end") << 4000 << 1000;
}

// Each display break takes up a position in the Qt document but none in the text. A selection that
// starts at the second piece is therefore at document position piece + 1, yet must be reported as
// piece. Both directions are checked: setting the values and reading them back.
void tst_Platform::longLineSelectionCountsOnlyText()
{
    QFETCH(int, start);
    QFETCH(int, length);
    const QString text = longLine(5000, false);
    TextBox box;
    box.setText(text);
    // Without a split line the rows would pass without testing anything.
    QVERIFY(box.document()->blockCount() > 1);
    box.setSelStart(start);
    box.setSelLength(length);
    QCOMPARE(box.SelStart(), start);
    QCOMPARE(box.SelLength(), length);
    QCOMPARE(box.SelText(), text.mid(start, length));
    // Replacing across a boundary must remove just the selected characters. The caret then stands
    // one past the start, behind the single "#".
    box.setSelText(QStringLiteral("#"));
    QCOMPARE(box.Text(), text.left(start) + '#' + text.mid(start + length));
    QCOMPARE(box.SelStart(), start + 1);
}

// Typed edits around a display break must act on the caller's text, and undo and redo must bring
// back the right kind of break each time.
void tst_Platform::longLineEditsNeverLoseABreak()
{
    const QString text = longLine(3000, false);
    const int piece = TextBox::MaxBlockLength;
    TextBox box;
    box.show();
    box.setFocus();
    box.setText(text);

    // Backspace at the start of a piece takes the character before the display break.
    QTextCursor cursor(box.document()->findBlockByNumber(1));
    box.setTextCursor(cursor);
    QCOMPARE(box.SelStart(), piece);
    // A plain Backspace here would only join the two blocks and seem to do nothing. The character
    // at piece - 1 has to go, and a single undo must restore it.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.Text(), text.left(piece - 1) + text.mid(piece));
    box.undo();
    QCOMPARE(box.Text(), text);

    // Return inside a piece is a real line break, also after undo and redo.
    box.setSelStart(piece + 5);
    QTest::keyClick(&box, Qt::Key_Return);
    const QString broken = text.left(piece + 5) + '\n' + text.mid(piece + 5);
    QCOMPARE(box.Text(), broken);
    // One undo has to take away the line break and leave no extra one, and redo has to return it
    // as a real break, not as a display break.
    box.undo();
    QCOMPARE(box.Text(), text);
    box.redo();
    QCOMPARE(box.Text(), broken);
    // Ctrl+Return types a line break as well. The caret is behind the first break after redo, so
    // the second one follows it directly.
    QTest::keyClick(&box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(box.Text(), text.left(piece + 5) + "\n\n" + text.mid(piece + 5));
}

// Reading at once forces the rest of the text in; waiting lets the event loop bring it in step by
// step. The long line sits far from the start, so it arrives in a later step and must be split
// there too.
void tst_Platform::bigTextsComeInSteps_data()
{
    QTest::addColumn<bool>("longLineInside");
    QTest::addColumn<bool>("waitForTheEventLoop");
    QTest::newRow("short lines, read at once") << false << false;
    QTest::newRow("short lines, from the event loop") << false << true;
    QTest::newRow("a long line far in, from the event loop") << true << true;
}

// A text above the limit is put in partly at first and completed later. Callers must not notice:
// they read the full text at any time, get one change signal for it, and can type meanwhile.
void tst_Platform::bigTextsComeInSteps()
{
    QFETCH(bool, longLineInside);
    QFETCH(bool, waitForTheEventLoop);
    QString text;
    for (int line = 0; text.size() < 3 * TextBox::LoadInStepsAbove; ++line) {
        // Numbered lines of 70 characters plus a line break make each line unique, so steps that
        // came in out of order would show.
        text += QString::number(line).rightJustified(70, QLatin1Char('.')) + '\n';
        if (longLineInside && line == 20000)
            text += longLine(5000, true) + '\n';
    }
    TextBox box;
    box.show();
    QSignalSpy changes(&box, &TextBox::changed);
    box.setText(text);
    QVERIFY(box.isLoading());
    // Proves that the text is still incomplete when setText returns, so that the checks below
    // really cover the stepwise loading.
    QVERIFY(box.document()->characterCount() < text.size() / 2);
    if (waitForTheEventLoop) {
        // Typed while the rest comes in: it stays where it was typed.
        box.setFocus();
        // The caret is at the start, so the expected text gets its "x" in front. The later steps
        // must go to the end of the document and not to the caret.
        QTest::keyClick(&box, Qt::Key_X);
        text.prepend(QLatin1Char('x'));
        QTRY_VERIFY_WITH_TIMEOUT(!box.isLoading(), 30000);
    }
    // In the row that does not wait, this read is what completes the loading, and the next line
    // relies on it.
    QCOMPARE(box.Text(), text);
    QVERIFY(!box.isLoading());
    // One signal for setText and, where a key was typed, one for the key. The later steps add
    // none, as the text a caller sees has not changed.
    QCOMPARE(changes.size(), waitForTheEventLoop ? 2 : 1);
    QVERIFY(box.document()->isUndoRedoEnabled());
    // A document without split lines has one block more than it has line breaks. More blocks than
    // that mean display breaks, which are expected only in the row with the long line.
    QCOMPARE(box.document()->blockCount() > text.count(QLatin1Char('\n')) + 1, longLineInside);

    // A new text drops what was still to come of the old one.
    box.setText(text);
    box.setText(QStringLiteral("short"));
    QCOMPARE(box.Text(), QStringLiteral("short"));
    QVERIFY(!box.isLoading());
}

// The rows reach the same removal by three different keys, and the typed column holds what each
// leaves in its place.
void tst_Platform::removalsKeepTheMarksOfTheirFirstLine_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QString();
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QString();
    QTest::newRow("typing over the selection") << int(Qt::Key_Q) << QStringLiteral("q");
}

void tst_Platform::removalsKeepTheMarksOfTheirFirstLine()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    // A selection from the start of a long line's second piece into the next line: the text
    // after the removal continues the long line, with no line break where the piece began.
    const QString text = longLine(3000, false) + QStringLiteral("\nabc");
    TextBox box;
    box.show();
    box.setFocus();
    box.setText(text);
    QTextCursor cursor(box.document()->findBlockByNumber(1));
    // The anchor stays at the start of the second piece and the caret goes one past the "a" of the
    // last line, so "bc" is what remains of it.
    cursor.setPosition(box.document()->lastBlock().position() + 1, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    QCOMPARE(box.SelStart(), TextBox::MaxBlockLength);
    QTest::keyClick(&box, Qt::Key(key), Qt::NoModifier);
    const QString expected = text.left(TextBox::MaxBlockLength) + typed + QStringLiteral("bc");
    QCOMPARE(box.Text(), expected);
    // Removal and typed letter count as one step: a single undo brings the whole text back, also
    // when "q" was typed over the selection.
    box.undo();
    QCOMPARE(box.Text(), text);
    box.redo();
    QCOMPARE(box.Text(), expected);
}

// Two sets of menus share one bar, and only the set on show may answer to its shortcuts. The bar
// object itself stays the same while its actions are exchanged.
void tst_Platform::menuBarHostShowsOnlyOneSetOfMenus()
{
    QMainWindow window;
    QMenuBar *bar = window.menuBar();
    MenuBarHost host(&window);
    QList<QMenu *> first, second;
    Menus::addMenu(first, &window, QStringLiteral("&File"));
    QAction *find = Menus::addItem(Menus::addMenu(second, &window, QStringLiteral("&Search")),
        QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    QSignalSpy fired(find, &QAction::triggered);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    host.show(first);
    QCOMPARE(bar->actions(), QList<QAction *> {first.at(0)->menuAction()});
    // The item belongs to the second set, so F3 must do nothing while the first is up. After the
    // switch the same key fires it once.
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(fired.size(), 0);

    host.show(second);
    QCOMPARE(bar->actions(), QList<QAction *> {second.at(0)->menuAction()});
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(fired.size(), 1);
    // The bar that shows the menus is never replaced.
    QCOMPARE(window.menuBar(), bar);
}

// The handler stands in for the box on the screen: it records each request and its return value
// becomes the caller's answer. The second call gives only a prompt and shows the defaults, button
// value 0 and the title "MDI".
void tst_Platform::messageBoxShowsTheApplicationTitle()
{
    QList<MessageBoxes::Request> asked;
    MessageBoxes::setHandler([&asked](const MessageBoxes::Request &request) {
        asked.append(request);
        return int(MessageBoxes::No);
    });
    QCOMPARE(MessageBox(QStringLiteral("one"), 51, QStringLiteral("Frame")), int(MessageBoxes::No));
    MessageBox(QStringLiteral("two"));
    // An empty handler brings back the real box, which the tests below need.
    MessageBoxes::setHandler({});
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).title, QStringLiteral("Frame"));
    QCOMPARE(asked.at(0).buttons, 51);
    QCOMPARE(asked.at(1).title, QStringLiteral("MDI"));
    QCOMPARE(asked.at(1).buttons, 0);
}

void tst_Platform::messageBoxShowsItsPromptAsPlainText()
{
    // A prompt that holds the user's text (a searched text, a file name) is never taken for
    // rich text, whatever it looks like.
    const QString prompt = QStringLiteral("Cannot find \"<b>bold</b>\"");
    // Starts as the wrong value, so the comparison fails if the timer never saw the box.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QTimer answer;
    // MessageBox blocks until it is answered, so the answer has to come from a timer that runs in
    // the box's own event loop. It repeats because the first ticks may come before the box is up.
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        format = box->textFormat();
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    QCOMPARE(MessageBox(prompt), int(MessageBoxes::Ok));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, prompt);
}

// Read as rich text, the tags would vanish from the first two prompts and "&amp;" would turn into
// "&" in the third.
void tst_Platform::messageBoxShowsMarkupAsWritten_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("a file name with tags")
        << QStringLiteral("The text in [/TMP/<B>BOLD.TXT] has changed.\n\r"
                          "Do you want to save the changes?");
    QTest::newRow("a search text that is a tag") << QStringLiteral("Cannot find \"<div>\"");
    QTest::newRow("an entity") << QStringLiteral("Can't open file: /tmp/&amp;.txt");
}

// Looks at the label inside the real box, since the box may hold the right text and still lay it
// out as markup.
void tst_Platform::messageBoxShowsMarkupAsWritten()
{
    QFETCH(QString, prompt);
    QString shownText;
    Qt::TextFormat shownFormat = Qt::AutoText;
    int shownWidth = 0;
    int neededWidth = -1;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The layout gives the label its final width only once the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // Qt gives the text label of its message box this object name. If it were not found, the
        // text would stay empty and the first comparison below would fail.
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            shownText = label->text();
            shownFormat = label->textFormat();
            shownWidth = label->width();
            neededWidth = 0;
            // Splitting at runs of line-break characters makes "\n\r" a single break. The widest
            // line decides the width needed.
            for (const QString &line : prompt.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
                neededWidth = std::max(neededWidth, label->fontMetrics().horizontalAdvance(line));
        }
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(MessageBox(prompt), int(MessageBoxes::Ok));
    QCOMPARE(shownText, prompt);
    // Every character shows, tags included: the label is as wide as the longest plain line.
    QVERIFY2(shownWidth >= neededWidth,
        qPrintable(QStringLiteral("%1 < %2").arg(shownWidth).arg(neededWidth)));
    QCOMPARE(shownFormat, Qt::PlainText);
}

// The filter string alternates descriptions and patterns, separated by bars. Only the descriptions
// are kept, as they carry the pattern in brackets, which is the form Qt's name filters take.
void tst_Platform::fileDialogFilterBecomesNameFilters()
{
    QCOMPARE(nameFiltersFrom(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*")),
        (QStringList {"Text Files (*.txt)", "All Files (*.*)"}));

    FileDialog dialog;
    dialog.FileName = QStringLiteral("keep.txt");
    // An empty optional means that the user cancelled: the call returns false and FileName keeps
    // its old value.
    FileDialog::setHandler([](const FileDialog::Request &) { return std::optional<QString>(); });
    QVERIFY(!dialog.ShowSave());
    QCOMPARE(dialog.FileName, QStringLiteral("keep.txt"));
    // The request carries the current FileName, and the answer is stored just as given: "keep.txt"
    // becomes "keep.txt.TXT".
    FileDialog::setHandler([](const FileDialog::Request &request) {
        return std::optional<QString>(request.fileName + QStringLiteral(".TXT"));
    });
    QVERIFY(dialog.ShowOpen());
    QCOMPARE(dialog.FileName, QStringLiteral("keep.txt.TXT"));
    FileDialog::setHandler({});
}

// Uses the system's locale, so the check is on parts and not on one fixed text. The digits 07 and
// 03 are the minutes and seconds of 9:07:03, which shows that the seconds are included.
void tst_Platform::generalDateTimeHasNoTimeZone()
{
    const QDateTime when(QDate(2026, 12, 22), QTime(9, 7, 3));
    const QString text = Screen::GeneralDateTime(when);
    const QLocale locale = QLocale::system();
    QVERIFY2(text.startsWith(locale.toString(when.date(), QLocale::ShortFormat) + ' '),
        qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("07")) && text.contains(QStringLiteral("03")),
        qPrintable(text));
    QVERIFY2(!text.contains(when.timeZoneAbbreviation()), qPrintable(text));
}

// Each row gives the time format that must be left once the zone is cut out together with its
// brackets, comma or space. Quoted words belong to the format and stay.
void tst_Platform::generalDateTimeLeavesNoTraceOfTheZone_data()
{
    // Long time formats that carry the zone in brackets, after a comma, or first.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("timeFormat");
    QTest::newRow("fa_IR, in round brackets") << "fa_IR"
                                              << "H:mm:ss";
    QTest::newRow("nds_DE, after a quoted word") << "nds_DE"
                                                 << "'Klock' H.mm:ss";
    QTest::newRow("be_BY, after a comma") << "be_BY"
                                          << "HH:mm:ss";
    QTest::newRow("zh_TW, in square brackets") << "zh_TW"
                                               << "Bh:mm:ss";
    QTest::newRow("en_US, after a space") << "en_US"
                                          << "h:mm:ss AP";
    QTest::newRow("fr_CA, quoted letters kept") << "fr_CA"
                                                << "HH 'h' mm 'min' ss 's'";
    QTest::newRow("zh_HK, zone first") << "zh_HK"
                                       << "APh:mm:ss";
}

void tst_Platform::generalDateTimeLeavesNoTraceOfTheZone()
{
    QFETCH(QString, locale);
    QFETCH(QString, timeFormat);
    const QLocale where(locale);
    // The letter t stands for the zone in a Qt time format. A locale whose long format had none
    // would make the row meaningless.
    QVERIFY(where.timeFormat(QLocale::LongFormat).contains(QLatin1Char('t')));
    const QDateTime when(QDate(2026, 12, 22), QTime(9, 7, 3));
    QCOMPARE(Screen::GeneralDateTime(when, where),
        where.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + where.toString(when.time(), timeFormat));
}

// Busy pointers nest: each object counts for its own scope, and the normal pointer returns only
// when the outermost one is gone. The inner scope ends first, so the pointer must still be showing
// after it.
void tst_Platform::busyPointerStaysBalanced()
{
    QVERIFY(!Screen::BusyPointer::isShowing());
    {
        Screen::BusyPointer outer;
        {
            Screen::BusyPointer inner;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(Screen::BusyPointer::isShowing());
    }
    QVERIFY(!Screen::BusyPointer::isShowing());
    // Qt returns null here when no override is left on its stack, so nothing was pushed without
    // being popped.
    QVERIFY(!QApplication::overrideCursor());
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(tst_Platform)
#include "tst_platform.moc"
