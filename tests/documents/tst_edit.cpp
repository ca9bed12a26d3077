/*
 * Exercises editing in the notepad by sending key events and triggering menu actions, then
 * comparing the text, caret, selection, clipboard, modified flag and written bytes with what is
 * expected. Each test starts the program, takes a document from setText() or opened(), acts on it
 * and checks the result; saved() adds a round trip to disk where the bytes matter. Keys sent by
 * press() go to the widget with the focus, so focusText() or opened() has to come first. Positions
 * count UTF-16 units, a line break is one unit whatever it is in the file, and the modified state
 * is read from the shared DocStates by slot.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "FileBytes.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/EditCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Screen.h"
#include "platform/text/Clipboard.h"
#include "platform/text/TextBox.h"
#include "search/GoToLine.h"
#include "search/frmFind.h"
#include "search/frmReplace.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>

namespace {

// Presses a key in the focused widget, the way a user types it.
void press(QKeyCombination key)
{
    // The receiver is looked up anew at each press, so moving the focus is enough to direct the
    // next key to another document.
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
}

// Opens `bytes` as a file and gives its text box the focus.
frmNotePad *opened(ProgramFixture &program, const QByteArray &bytes)
{
    const QString path = program.tempPath(QStringLiteral("edited.txt"));
    writeFile(path, bytes);
    LoadDocument(path);
    frmNotePad *document = program.activeDocument();
    // The program starts with a document of its own, so an active document alone doesn't prove
    // that the load worked; its path has to match too. Callers check the null result before going
    // on.
    if (!document || document->document().path() != path || !focusText(document))
        return nullptr;
    return document;
}

// Returns the bytes that writing the document produces, using a second path so that the file it
// was opened from is left alone. A failed write gives a readable marker, which shows up in the
// failed comparison and can't be taken for an empty file.
QByteArray saved(ProgramFixture &program, frmNotePad *document)
{
    const QString path = program.tempPath(QStringLiteral("saved.txt"));
    if (!DocumentFiles::WriteDocument(document->document(), document->Text1, path))
        return "(not saved)";
    return readFile(path);
}

// Builds a UTF-16 LE file with its mark. The code units are copied as they lie in memory, which
// fits the mark FF FE on a little-endian machine. "x\n" becomes FF FE 78 00 0A 00, two bytes of
// mark and two for each unit.
QByteArray utf16(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in turn. A slot ending in
// _data fills the table for the test whose name it extends, so the two have to be renamed
// together.
class tst_Edit : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void deleteKeyRunsTheMenuDelete_data();
    void deleteKeyRunsTheMenuDelete();
    void deleteAtTheEndOfAPieceRemovesTheNextCharacter();
    void clipboardKeysRunTheMenuItems_data();
    void clipboardKeysRunTheMenuItems();
    void shortcutsActOnTheActiveDocumentOnly();
    void selectAllSelectsTheWholeText_data();
    void selectAllSelectsTheWholeText();
    void timeDateReplacesTheSelection_data();
    void timeDateReplacesTheSelection();
    void commandsWithNoDocumentDoNothing();
    void undoAndRedoAreEnabledOnlyWithSomethingToDo();
    void itemsShowTheirKeys();
    void typingDuringALoadLandsWhereItShows_data();
    void typingDuringALoadLandsWhereItShows();
    void editsKeepCharactersAndBreaksWhole_data();
    void editsKeepCharactersAndBreaksWhole();
    void editsOfABigFileWithMixedBreaksKeepEachBreak();
    void keysWithAltNeverType_data();
    void keysWithAltNeverType();

private:
    // One fixture serves every test: the test calls start() and cleanup() calls end(). Qt Test
    // runs cleanup() after each data row, and after a failed check as well, so the next row starts
    // afresh.
    ProgramFixture program;
};

void tst_Edit::cleanup()
{
    program.end();
    // Checked after end(), so that a window left open fails the test that left it instead of
    // taking the focus from the next one.
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

// Each row gives a text, a selection and what one Delete leaves. With "ab\ncd", a start of 1 and a
// length of 3 cover "b\nc", so "ad" stays with the caret at 1.
void tst_Edit::deleteKeyRunsTheMenuDelete_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");

    QTest::newRow("one character") << "abc" << 1 << 0 << "ac" << 1;
    QTest::newRow("last character") << "abc" << 2 << 0 << "ab" << 2;
    QTest::newRow("line break removed whole") << "ab\ncd" << 2 << 0 << "abcd" << 2;
    QTest::newRow("empty line") << "ab\n\ncd" << 3 << 0 << "ab\ncd" << 3;
    // Position 5 is past the last character. The menu item still has to fire, but the text stays
    // as it was and the document must not count as modified.
    QTest::newRow("at the end nothing") << "ab\ncd" << 5 << 0 << "ab\ncd" << 5;
    QTest::newRow("empty text nothing") << "" << 0 << 0 << "" << 0;
    QTest::newRow("three selected") << "abcdef" << 1 << 3 << "aef" << 1;
    QTest::newRow("selection over a break") << "ab\ncd" << 1 << 3 << "ad" << 1;
    QTest::newRow("whole text selected") << "ab\ncd" << 0 << 5 << "" << 0;
    // Lines longer than the text box's pieces are held in several blocks; the breaks between
    // them are for display only and never deleted.
    const QString longA(TextBox::MaxBlockLength, QLatin1Char('a'));
    const QString tail(500, QLatin1Char('c'));
    const int piece = TextBox::MaxBlockLength;
    // longA fills one piece exactly, so "b" opens the second. The caret stands before the last "a"
    // of the first piece, and that "a" alone goes.
    QTest::newRow("long line before its piece break")
        << longA + "b" + tail << piece - 1 << 0 << longA.left(piece - 1) + "b" + tail << piece - 1;
    // Position `piece` is that of "b", since the display break between the pieces takes up no
    // position of its own.
    QTest::newRow("long line after its piece break")
        << longA + "b" + tail << piece << 0 << longA + tail << piece;
    // Two units from piece - 1 are the last "a" and the "b", one on each side of the display
    // break. Both go and the tail moves up.
    QTest::newRow("long line selection over its piece break")
        << longA + "b" + tail << piece - 1 << 2 << longA.left(piece - 1) + tail << piece - 1;
    // The pair is two units starting right after a full piece; one Delete has to take both, or
    // half a character would stay behind.
    QTest::newRow("long line surrogate pair after its piece break")
        << longA + QString::fromUtf8("\xF0\x9F\x98\x80") + tail << piece << 0 << longA + tail
        << piece;
    QTest::newRow("surrogate pair whole")
        << QString::fromUtf8("a\xF0\x9F\x98\x80z") << 1 << 0 << "az" << 1;
}

void tst_Edit::deleteKeyRunsTheMenuDelete()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    program.start();
    frmNotePad *document = program.activeDocument();
    QVERIFY(focusText(document));
    setText(document, text, selStart, selLength);
    // The spy shows that the key came through the menu item. A Delete handled by the text box
    // itself could leave the same text but would not trigger the action.
    QSignalSpy deleted(document->mnuEDelete, &QAction::triggered);

    press(Qt::Key_Delete);

    QCOMPARE(deleted.size(), 1);
    QCOMPARE(document->Text1->Text(), expected);
    QCOMPARE(document->Text1->SelStart(), caret);
    QCOMPARE(document->Text1->SelLength(), 0);
    // The flag follows the text: rows where Delete has nothing to remove expect the same text and
    // so an unmodified document.
    QCOMPARE(DocStates[document->slot()].Modified, expected != text);
}

void tst_Edit::deleteAtTheEndOfAPieceRemovesTheNextCharacter()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QVERIFY(focusText(document));
    const QString longA(TextBox::MaxBlockLength, QLatin1Char('a'));
    setText(document, longA + "bc", 0, 0);
    // The caret at the end of the first piece, where End or a click on the row puts it.
    QTextCursor cursor = document->Text1->textCursor();
    // Qt's own cursor movement is used because a position in the text can't say which side of a
    // display break the caret is on: the end of the first piece and the start of the second both
    // count as MaxBlockLength.
    cursor.movePosition(QTextCursor::EndOfBlock);
    document->Text1->setTextCursor(cursor);
    QCOMPARE(document->Text1->SelStart(), TextBox::MaxBlockLength);

    press(Qt::Key_Delete);

    // The "b" of the next piece goes. Deleting only the break between the two blocks would leave
    // the text unchanged.
    QCOMPARE(document->Text1->Text(), longA + "c");
    QCOMPARE(document->Text1->SelStart(), TextBox::MaxBlockLength);
}

// The clipboard holds "old" beforehand in the cut and copy rows, so that a command that empties it
// can be told from one that never touched it. The last two columns are the caret and the clipboard
// after the key.
void tst_Edit::clipboardKeysRunTheMenuItems_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("clipboardBefore");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("clipboardAfter");

    const QKeyCombination cut(Qt::ControlModifier, Qt::Key_X);
    const QKeyCombination copy(Qt::ControlModifier, Qt::Key_C);
    const QKeyCombination paste(Qt::ControlModifier, Qt::Key_V);
    // The platform's other Cut key.
    const QKeyCombination shiftDelete(Qt::ShiftModifier, Qt::Key_Delete);

    QTest::newRow("copy") << copy << "hello world" << 0 << 5 << "old"
                          << "hello world" << 0 << "hello";
    QTest::newRow("copy lines") << copy << "ab\ncd" << 1 << 3 << "old"
                                << "ab\ncd" << 1 << "b\nc";
    // Copying without a selection is expected to replace "old" with nothing; the text and caret
    // stay.
    QTest::newRow("copy nothing empties the clipboard") << copy << "hello" << 2 << 0 << "old"
                                                        << "hello" << 2 << "";
    QTest::newRow("cut") << cut << "hello world" << 5 << 6 << "old"
                         << "hello" << 5 << " world";
    QTest::newRow("cut a line break") << cut << "a\nb" << 1 << 1 << "old"
                                      << "ab" << 1 << "\n";
    QTest::newRow("cut nothing") << cut << "hello" << 2 << 0 << "old"
                                 << "hello" << 2 << "";
    QTest::newRow("Shift+Delete cuts") << shiftDelete << "hello world" << 5 << 6 << "old"
                                       << "hello" << 5 << " world";
    QTest::newRow("Shift+Delete cuts lines") << shiftDelete << "ab\ncd" << 1 << 3 << "old"
                                             << "ad" << 1 << "b\nc";
    QTest::newRow("Shift+Delete with nothing selected") << shiftDelete << "hello" << 2 << 0 << "old"
                                                        << "hello" << 2 << "";
    QTest::newRow("paste over the selection") << paste << "hello world" << 6 << 5 << "there"
                                              << "hello there" << 11 << "there";
    // The pasted text is 13 units, 3 + 1 + 3 + 1 + 5, so the caret moves from 1 to 14.
    QTest::newRow("paste lines") << paste << "ab" << 1 << 0 << "one\ntwo\nthree"
                                 << "aone\ntwo\nthreeb" << 14 << "one\ntwo\nthree";
    // Each CR LF enters the text as one break, which makes 8 units and a caret at 9. The clipboard
    // itself keeps its CR LF.
    QTest::newRow("paste CR LF lines") << paste << "ab" << 1 << 0 << "one\r\ntwo\r\n"
                                       << "aone\ntwo\nb" << 9 << "one\r\ntwo\r\n";
    // An empty clipboard still replaces the selection: "ell" goes and "ho" is left with the caret
    // at 1.
    QTest::newRow("paste empty removes the selection") << paste << "hello" << 1 << 3 << ""
                                                       << "ho" << 1 << "";
}

void tst_Edit::clipboardKeysRunTheMenuItems()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, clipboardBefore);
    QFETCH(QString, expected);
    QFETCH(int, caret);
    QFETCH(QString, clipboardAfter);

    program.start();
    frmNotePad *document = program.activeDocument();
    QVERIFY(focusText(document));
    setText(document, text, selStart, selLength);
    Clipboard::SetText(clipboardBefore);
    // Delete occurs in this table only with Shift, where it means Cut, so it shares the Cut item
    // with Ctrl+X. A key that is none of X, Delete or C is taken for Paste.
    QAction *item = key.key() == Qt::Key_X || key.key() == Qt::Key_Delete ? document->mnuECut
        : key.key() == Qt::Key_C                                          ? document->mnuECopy
                                                                          : document->mnuEPaste;
    QSignalSpy fired(item, &QAction::triggered);

    press(key);

    // One trigger exactly: a key handled by both the menu and the text box would cut or paste
    // twice.
    QCOMPARE(fired.size(), 1);
    QCOMPARE(document->Text1->Text(), expected);
    QCOMPARE(document->Text1->SelStart(), caret);
    QCOMPARE(Clipboard::GetText(), clipboardAfter);
    QCOMPARE(DocStates[document->slot()].Modified, expected != text);
}

// Two open documents carry menus with the same keys. Qt triggers neither action when a key matches
// two at once, so each key must reach the active document's item alone.
void tst_Edit::shortcutsActOnTheActiveDocumentOnly()
{
    program.start();
    frmNotePad *first = program.activeDocument();
    frmNotePad *second = openSlot();
    setText(first, QStringLiteral("first text"), 0, 5);
    setText(second, QStringLiteral("second text"), 0, 6);
    // The order fixes what counts() returns: places 0 to 3 are Cut, Copy, Paste and Delete of the
    // first document, 4 to 7 the same of the second.
    QList<QAction *> items;
    for (frmNotePad *document : {first, second})
        items << document->mnuECut << document->mnuECopy << document->mnuEPaste
              << document->mnuEDelete;
    // A QSignalSpy can't be copied, so the list holds shared pointers to them.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (QAction *item : std::as_const(items))
        spies << std::make_shared<QSignalSpy>(item, &QAction::triggered);
    auto counts = [&spies] {
        QList<int> result;
        for (const auto &spy : std::as_const(spies))
            result << int(spy->size());
        return result;
    };

    // Copy keeps "second text", Cut leaves " text", two pastes make "secondsecond text", and
    // Delete at the start of the line takes the first "s".
    QVERIFY(focusText(second));
    press(QKeyCombination(Qt::ControlModifier, Qt::Key_C));
    press(QKeyCombination(Qt::ControlModifier, Qt::Key_X));
    press(QKeyCombination(Qt::ControlModifier, Qt::Key_V));
    press(QKeyCombination(Qt::ControlModifier, Qt::Key_V));
    press(Qt::Key_Home);
    press(Qt::Key_Delete);
    QCOMPARE(counts(), (QList<int> {0, 0, 0, 0, 1, 1, 2, 1}));
    QCOMPARE(second->Text1->Text(), QStringLiteral("econdsecond text"));
    QCOMPARE(first->Text1->Text(), QStringLiteral("first text"));
    // The other document keeps its selection too, which the Delete below then uses.
    QCOMPARE(first->Text1->SelLength(), 5);

    QVERIFY(focusText(first));
    press(Qt::Key_Delete);
    // Only place 3, the first document's Delete, has gone up since the last count.
    QCOMPARE(counts(), (QList<int> {0, 0, 0, 1, 1, 1, 2, 1}));
    QCOMPARE(first->Text1->Text(), QStringLiteral(" text"));
    QCOMPARE(second->Text1->Text(), QStringLiteral("econdsecond text"));
}

void tst_Edit::selectAllSelectsTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lines") << "ab\ncd\n";
    QTest::newRow("empty") << "";
}

void tst_Edit::selectAllSelectsTheWholeText()
{
    QFETCH(QString, text);
    program.start();
    frmNotePad *document = program.activeDocument();
    // The caret starts at 1, so a start of 0 below can only come from the command. In the empty
    // row 1 lies past the end of the text.
    setText(document, text, 1, 0);

    document->mnuESelectAll->trigger();

    QCOMPARE(document->Text1->SelStart(), 0);
    // The last line break belongs to the selection: "ab\ncd\n" gives 6.
    QCOMPARE(document->Text1->SelLength(), text.size());
    QCOMPARE(document->Text1->SelText(), text);
    QVERIFY(!DocStates[document->slot()].Modified);
}

// The last two columns are what stays of "abcd" on each side of the inserted time. Selecting 2
// units from 1 replaces "bc" and leaves "a" and "d".
void tst_Edit::timeDateReplacesTheSelection_data()
{
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("at the caret") << 2 << 0 << "ab"
                                  << "cd";
    QTest::newRow("over a selection") << 1 << 2 << "a"
                                      << "d";
}

void tst_Edit::timeDateReplacesTheSelection()
{
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, before);
    QFETCH(QString, after);
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("abcd"), selStart, selLength);

    // The clock may move on while the command runs, so its text is taken before and after, and
    // either one is accepted.
    const QString earliest = Screen::GeneralDateTime();
    document->mnuETime->trigger();
    const QString latest = Screen::GeneralDateTime();

    const QString text = document->Text1->Text();
    QVERIFY2(
        text == before + earliest + after || text == before + latest + after, qPrintable(text));
    // The caret stands right after the inserted time, found by counting back from the end because
    // the length of the time varies.
    QCOMPARE(document->Text1->SelStart(), text.size() - after.size());
    QVERIFY(DocStates[document->slot()].Modified);
}

void tst_Edit::commandsWithNoDocumentDoNothing()
{
    program.start();
    QVERIFY(program.activeDocument()->closeWindow());
    // A deferred deletion waits for the event loop, so it is sent here by its type; otherwise the
    // closed window could still exist when the commands run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!program.activeDocument());
    Clipboard::SetText(QStringLiteral("kept"));

    // The first five commands take no document and have to notice for themselves that none is
    // active; the last is handed null instead. Getting past these calls is part of the test.
    EditCommands::CutSelection();
    EditCommands::CopySelection();
    EditCommands::PasteClipboard();
    EditCommands::Delete();
    EditCommands::SelectAll();
    EditCommands::InsertTimeDate(nullptr);

    // With a document but no selection, Cut and Copy empty the clipboard. Without a document they
    // must leave it alone.
    QCOMPARE(Clipboard::GetText(), QStringLiteral("kept"));
}

void tst_Edit::undoAndRedoAreEnabledOnlyWithSomethingToDo()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QVERIFY(focusText(document));
    QVERIFY(!document->mnuEUndo->isEnabled());
    QVERIFY(!document->mnuERedo->isEnabled());
    // The three letters form one step: the single Ctrl+Z below removes all of "abc" and leaves
    // nothing more to undo.
    QTest::keyClicks(document->Text1, "abc");
    QVERIFY(document->mnuEUndo->isEnabled());
    QVERIFY(!document->mnuERedo->isEnabled());

    press(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(document->Text1->Text(), QString());
    QVERIFY(!document->mnuEUndo->isEnabled());
    QVERIFY(document->mnuERedo->isEnabled());
    press(Qt::CTRL | Qt::Key_Y);
    QCOMPARE(document->Text1->Text(), QStringLiteral("abc"));
    // This undo goes through the menu item instead of the key, and puts back a step for the second
    // Redo key to bring in.
    document->mnuEUndo->trigger();
    QCOMPARE(document->Text1->Text(), QString());
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QCOMPARE(document->Text1->Text(), QStringLiteral("abc"));
    QVERIFY(!document->mnuERedo->isEnabled());

    // A text read in is no edit to undo.
    setText(document, "loaded", 0);
    // Undo was enabled by the typing above, so this shows that reading in a text clears the
    // history instead of adding to it.
    QVERIFY(!document->mnuEUndo->isEnabled());
    QVERIFY(!document->mnuERedo->isEnabled());
}

void tst_Edit::itemsShowTheirKeys()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QCOMPARE(document->mnuEUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The order counts as well, since Qt takes the first of an action's shortcuts as its main one,
    // which is the one shortcut() returns.
    QCOMPARE(document->mnuERedo->shortcuts(),
        (QList<QKeySequence> {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}));
    QCOMPARE(document->mnuESelectAll->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    QCOMPARE(document->mnuFClose->shortcuts(),
        (QList<QKeySequence> {Qt::CTRL | Qt::Key_W, Qt::CTRL | Qt::Key_F4}));
    QCOMPARE(document->mnuFPrint->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(document->mnuSFindPrevious->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    QCOMPARE(document->mnuSReplace->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    QCOMPARE(document->mnuSGoTo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));

    // Ctrl+A selects all through the menu; Ctrl+W closes the document.
    setText(document, "ab\ncd", 1);
    QVERIFY(focusText(document));
    press(Qt::CTRL | Qt::Key_A);
    QCOMPARE(document->Text1->SelLength(), 5);
    frmNotePad *second = openSlot();
    // The number is kept because `second` is destroyed once the deferred deletion is sent, while
    // its entry in DocStates can still be read.
    const int slot = second->slot();
    QVERIFY(focusText(second));
    press(Qt::CTRL | Qt::Key_W);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(DocStates[slot].Closed);
    QVERIFY(!DocStates[document->slot()].Closed);
}

// The keys are pressed while the file is still coming in, and "where" names the part of the text
// the caret has to end up in.
void tst_Edit::typingDuringALoadLandsWhereItShows_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("where");

    const QKeyCombination ctrlEnd(Qt::ControlModifier, Qt::Key_End);
    const QKeyCombination ctrlA(Qt::ControlModifier, Qt::Key_A);
    QTest::newRow("Ctrl+End") << QList {ctrlEnd} << "end";
    QTest::newRow("Ctrl+End twice") << QList {ctrlEnd, ctrlEnd} << "end";
    // Right drops the selection and leaves the caret at its end, which has to be the end of the
    // whole file and not of the part loaded so far.
    QTest::newRow("Ctrl+A, Right") << QList {ctrlA, QKeyCombination(Qt::Key_Right)} << "end";
    QTest::newRow("Page Down past the part shown first")
        << QList<QKeyCombination>(600, QKeyCombination(Qt::Key_PageDown)) << "beyond";
    QTest::newRow("at the start") << QList<QKeyCombination> {} << "start";
}

void tst_Edit::typingDuringALoadLandsWhereItShows()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, where);

    program.start();
    // Twice the size above which a file loads in steps, so that the load is still running when the
    // keys arrive.
    QByteArray bytes;
    for (int line = 0; bytes.size() <= 2 * TextBox::LoadInStepsAbove; ++line)
        bytes += "line " + QByteArray::number(line) + " of a file that loads in steps\n";
    frmNotePad *document = opened(program, bytes);
    QVERIFY(document);
    // Without this the test could pass on a file that is already complete and show nothing about
    // typing during a load.
    QVERIFY(document->Text1->isLoading());

    for (QKeyCombination key : keys)
        press(key);
    QTest::keyClicks(document->Text1, QStringLiteral("ZZ"));

    // The text lands where the caret shows it, in the file as it is on disk.
    const int caret = document->Text1->SelStart() - 2;
    // The file is ASCII with LF breaks, so a position in the text equals an offset in the bytes
    // and the two can be compared directly.
    if (where == "end")
        QCOMPARE(caret, bytes.size());
    else if (where == "start")
        QCOMPARE(caret, 0);
    else
        QVERIFY2(caret > TextBox::LoadStep + 1000, qPrintable(QString::number(caret)));
    // The end of the file is after its last line break: typing there adds a line.
    const QByteArray written
        = caret == bytes.size() ? bytes + "ZZ\n" : bytes.left(caret) + "ZZ" + bytes.mid(caret);
    // Nothing here waits for the load to end. If it is still running, the save has to write the
    // part that has not come in yet as well.
    QCOMPARE(saved(program, document), written);
}

// Each row opens a file, makes one edit at a selection and gives the bytes a save must write.
// "given" is the text typed or pasted, and is empty for the other edits.
void tst_Edit::editsKeepCharactersAndBreaksWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QByteArray>("written");

    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The line is 1400 units of one repeated character, so whichever pair an edit removes, 699 are
    // left.
    const QString smileys = smiley.repeated(700);
    const int secondPiece = TextBox::MaxBlockLength;
    QTest::newRow("Backspace at the start of a piece")
        << utf16(smileys + "\n") << secondPiece << 0 << "backspace"
        << "" << utf16(smiley.repeated(699) + "\n");
    // Two units before the second piece stands the last pair of the first one; Delete has to take
    // it whole.
    QTest::newRow("Delete at the end of a piece")
        << utf16(smileys + "\n") << secondPiece - 2 << 0 << "delete"
        << "" << utf16(smiley.repeated(699) + "\n");
    // A caret set between the two halves must not split them: the "x" goes in after the pair.
    QTest::newRow("typing inside a pair") << utf16(smiley + "\n") << 1 << 0 << "type"
                                          << "x" << utf16(smiley + "x\n");
    // The selection covers "a" and the first half of the pair; the second half goes with it,
    // leaving "b".
    QTest::newRow("cutting half a pair") << utf16("a" + smiley + "b\n") << 0 << 2 << "cut"
                                         << "" << utf16("b\n");
    // Here the selection begins with the second half and goes on over "b", so the first half is
    // removed too.
    QTest::newRow("pasting over half a pair") << utf16("a" + smiley + "b\n") << 2 << 2 << "paste"
                                              << "x" << utf16("ax\n");
    // With "b" gone, the CR and the LF would touch and read back as a single CR LF. The CR is
    // written as CR LF instead, so that two breaks stay two.
    QTest::newRow("deleting the line between a CR and an LF break")
        << QByteArray("a\rb\nc\n") << 2 << 1 << "backspace"
        << "" << QByteArray("a\r\n\nc\n");
    // Position 4 is before "c". The new LF would join the CR in front of it, so that CR is
    // expected as an LF.
    QTest::newRow("Return after a CR break in an LF file")
        << QByteArray("a\nb\rc\n") << 4 << 0 << "return"
        << "" << QByteArray("a\nb\n\nc\n");
    // The CR now ends the file and counts as its last break. Adding an LF after it would turn it
    // into another kind of break.
    QTest::newRow("emptying the last line after a CR break")
        << QByteArray("a\nb\rc") << 4 << 1 << "backspace"
        << "" << QByteArray("a\nb\r");
    const QByteArray longLine = "a\n" + QByteArray(3000, 'x') + "\n";
    // QTextDocument uses these three characters itself, to end a block and to mark a frame's
    // beginning and end, so they can't stay in the text as they are. Each is expected to come in
    // as a line break. Position 2000 is 1998 into the long line, after "a" and its break.
    for (const char16_t c : {u'\x2029', u'\xFDD0', u'\xFDD1'}) {
        QTest::addRow("U+%04X pasted inside a piece", unsigned(c))
            << longLine << 2000 << 0 << "paste"
            << QStringLiteral("p") + QChar(c) + QStringLiteral("q")
            << "a\n" + QByteArray(1998, 'x') + "p\nq" + QByteArray(1002, 'x') + "\n";
    }
}

void tst_Edit::editsKeepCharactersAndBreaksWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, edit);
    QFETCH(QString, given);
    QFETCH(QByteArray, written);

    program.start();
    frmNotePad *document = opened(program, bytes);
    QVERIFY(document);
    TextBox *box = document->Text1;
    box->setSelStart(selStart);
    box->setSelLength(selLength);
    if (edit == "backspace") {
        press(Qt::Key_Backspace);
    } else if (edit == "delete") {
        // The text box's own Delete, as in a text box that has no Edit menu around it.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // Sent straight to the box, the event skips the shortcut lookup, so the Delete item of the
        // Edit menu doesn't take it.
        QApplication::sendEvent(box, &key);
    } else if (edit == "return") {
        press(Qt::Key_Return);
    } else if (edit == "type") {
        QTest::keyClicks(box, given);
    } else if (edit == "cut") {
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_X));
    } else if (edit == "paste") {
        Clipboard::SetText(given);
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_V));
    } else {
        // A misspelt name in the table would otherwise pass for an edit that does nothing.
        QFAIL(qPrintable(QStringLiteral("no edit named \"%1\"").arg(edit)));
    }
    // Fails if half of a surrogate pair is left on its own.
    QVERIFY(QStringView(box->Text()).isValidUtf16());
    QCOMPARE(saved(program, document), written);
}

// A big file whose lines end in CR LF and LF at random comes in step by step; typing, Return and
// Backspace anywhere in it keep every other line's break as the file had it.
void tst_Edit::editsOfABigFileWithMixedBreaksKeepEachBreak()
{
    program.start();
    // The fixed seed gives the same breaks and the same edits in each run, so a failure can be
    // repeated.
    QRandomGenerator random(2024);
    // These two lists model the file: breaks[i] ends lines[i]. Each edit below is made in the text
    // box and in the lists, and the two are compared at the end.
    QList<QByteArray> lines;
    QList<QByteArray> breaks;
    qsizetype size = 0;
    while (size < 3 * TextBox::LoadInStepsAbove / 2) {
        lines << "line " + QByteArray::number(lines.size());
        breaks << (random.bounded(2) ? "\r\n" : "\n");
        size += lines.last().size() + breaks.last().size();
    }
    const auto bytesOf = [&] {
        QByteArray bytes;
        for (qsizetype i = 0; i < lines.size(); ++i)
            bytes += lines.at(i) + breaks.at(i);
        return bytes;
    };
    frmNotePad *document = opened(program, bytesOf());
    QVERIFY(document);
    TextBox *box = document->Text1;
    // The edits fall anywhere in the file, so all of its text has to be in the box before
    // positions are set.
    box->finishLoading();
    // Return is expected to insert the kind of break that the file's first line has.
    const QByteArray typed = breaks.first();
    const auto lineStart = [&](qsizetype line) {
        int position = 0;
        for (qsizetype i = 0; i < line; ++i)
            position += int(lines.at(i).size()) + 1;
        return position;
    };
    for (int edit = 0; edit < 30; ++edit) {
        const qsizetype line = 1 + random.bounded(int(lines.size()) - 2);
        switch (edit % 3) {
        case 0:
            box->setSelStart(lineStart(line));
            QTest::keyClick(box, Qt::Key_Q);
            lines[line].prepend('q');
            break;
        case 1:
            // The caret is before the line's own break, so the new break ends this line and the
            // old one moves to the empty line after it. Hence the insertion at `line` in breaks
            // but at line + 1 in lines.
            box->setSelStart(lineStart(line) + int(lines.at(line).size()));
            QTest::keyClick(box, Qt::Key_Return);
            lines.insert(line + 1, QByteArray());
            breaks.insert(line, typed);
            break;
        default:
            // Backspace removes the break of the line before. The joined line keeps the break of
            // the second one, so the entry at line - 1 is dropped.
            box->setSelStart(lineStart(line));
            QTest::keyClick(box, Qt::Key_Backspace);
            lines[line - 1] += lines.takeAt(line);
            breaks.removeAt(line - 1);
            break;
        }
    }
    QCOMPARE(saved(program, document), bytesOf());
}

void tst_Edit::keysWithAltNeverType_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("the text box, over a selection") << "text box";
    QTest::newRow("Find, the text to find") << "Find";
    QTest::newRow("Replace, the text to find") << "Replace: find";
    QTest::newRow("Replace, the replacement") << "Replace: with";
    QTest::newRow("Go To, the line") << "Go To";
}

// A letter or digit held with Alt that opens no menu and reaches no control (Help has no access
// key) types nothing, over a selection least of all; the same key without Alt types as ever.
void tst_Edit::keysWithAltNeverType()
{
    QFETCH(QString, field);
    program.start();
    frmNotePad *document = program.activeDocument();
    document->Text1->setText(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix\nseven"));
    QWidget *target = document->Text1;
    // Replaced together with `target` in each branch, because the fields are of different widget
    // types with no common way to read their text.
    std::function<QString()> text = [document] { return document->Text1->Text(); };
    if (field == QLatin1String("text box")) {
        QVERIFY(focusText(document));
        // With everything selected, a single typed character would wipe out the whole text, which
        // makes a slip plain to see.
        document->mnuESelectAll->trigger();
    } else if (field == QLatin1String("Find")) {
        document->mnuSFind->trigger();
        QLineEdit *box = frmFind::loaded()->Text1;
        box->setText(QStringLiteral("two"));
        box->selectAll();
        target = box;
        text = [box] { return box->text(); };
    } else if (field.startsWith(QLatin1String("Replace"))) {
        document->mnuSReplace->trigger();
        frmReplace *dialog = frmReplace::loaded();
        // Only the end of the row's name tells the two fields of the dialog apart.
        QLineEdit *box
            = field.endsWith(QLatin1String("find")) ? dialog->txtFind : dialog->txtReplace;
        box->setText(QStringLiteral("two"));
        box->setFocus();
        box->selectAll();
        target = box;
        text = [box] { return box->text(); };
    } else {
        document->mnuSGoTo->trigger();
        auto *dialog = program.frame()->findChild<frmGoTo *>();
        QVERIFY(dialog);
        QSpinBox *box = dialog->spnLine;
        box->setValue(2);
        box->selectAll();
        target = box;
        text = [box] { return box->text(); };
    }
    const QString before = text();
    QTest::keyClick(target, Qt::Key_H, Qt::AltModifier);
    QTest::keyClick(target, Qt::Key_H, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(target, Qt::Key_5, Qt::AltModifier);
    QTest::keyClick(target, Qt::Key_Space, Qt::AltModifier);
#ifndef Q_OS_WIN
    // Ctrl+Alt is AltGr on Windows alone.
    QTest::keyClick(target, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
#endif
    QCOMPARE(text(), before);
    // The same digit without Alt replaces all the text, so the field does take typing and the Alt
    // keys have left the selection whole.
    QTest::keyClick(target, Qt::Key_5);
    QCOMPARE(text(), QStringLiteral("5"));
    // cleanup() fails on any window still visible, so the dialogs opened above are closed here.
    // The frame is left to the fixture.
    for (QWidget *dialog : QApplication::topLevelWidgets()) {
        if (dialog != program.frame())
            dialog->close();
    }
    DocStates[document->slot()].Modified = false;
}

// The class is declared in a .cpp, so moc's output has to be included here for its slots to be
// found.
QTEST_MAIN(tst_Edit)
#include "tst_edit.moc"
