#include "platform/desktop/Screen.h"
#include "platform/text/LinePieces.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Twips.h"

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

class tst_TextBox : public QObject
{
    Q_OBJECT

private slots:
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
    void positionsFollowTypingInALongLine();
    void bigTextsComeInSteps_data();
    void bigTextsComeInSteps();
    void linesComeInWithTheirFormats_data();
    void linesComeInWithTheirFormats();
    void removalsKeepTheMarksOfTheirFirstLine_data();
    void removalsKeepTheMarksOfTheirFirstLine();
};

void tst_TextBox::textBoxSelection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("selText");
    // The text is "ab\ncde": b is at 1, the break at 2 and c at 3.
    QTest::newRow("inside") << 1 << 3 << 1 << 3 << "b\nc";
    QTest::newRow("line break is one character") << 2 << 1 << 2 << 1 << "\n";
    // From position 4 only d and e are left, so a length of 10 becomes 2.
    QTest::newRow("length clamped at the end") << 4 << 10 << 4 << 2 << "de";
    // A start past the end becomes 6, the text's length, and leaves nothing to select.
    QTest::newRow("start clamped at the end") << 99 << 1 << 6 << 0 << "";
}

void tst_TextBox::textBoxSelection()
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
    // The start is set before the length, because the length is counted from it.
    box.setSelStart(start);
    box.setSelLength(length);
    QCOMPARE(box.SelStart(), selStart);
    QCOMPARE(box.SelLength(), selLength);
    QCOMPARE(box.SelText(), selText);
}

void tst_TextBox::textBoxSelTextReplacesTheSelection()
{
    TextBox box;
    box.setText(QStringLiteral("one two"));
    box.setSelStart(4);
    box.setSelLength(3);
    box.setSelText(QStringLiteral("2\n3"));
    QCOMPARE(box.Text(), QStringLiteral("one 2\n3"));
    // The caret ends up after the new text: 4 plus its three characters, the break included.
    QCOMPARE(box.SelStart(), 7);
    QCOMPARE(box.SelLength(), 0);
    // A no-break space must survive: the raw text keeps it.
    box.setText(QStringLiteral("a\u00a0b"));
    QCOMPARE(box.Text(), QStringLiteral("a\u00a0b"));
}

void tst_TextBox::textBoxRaisesChangeForProgramAndUser()
{
    TextBox box;
    box.show();
    QSignalSpy changes(&box, &TextBox::changed);
    box.setText(QStringLiteral("abc"));
    // A whole text set by the program raises one change, not one for each character or block.
    QCOMPARE(changes.size(), 1);
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("d"));
    QCOMPARE(changes.size(), 2);
    QFont font = box.font();
    font.setBold(!font.bold());
    box.setFont(font);
    // A new font changes how the document looks but not its text, so the count stays at 2.
    QCOMPARE(changes.size(), 2);
}

void tst_TextBox::textBoxShiftReturnTypesALineBreak()
{
    TextBox box;
    box.show();
    box.setText(QStringLiteral("ab"));
    box.setSelStart(1);
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(box.Text(), QStringLiteral("a\nb"));
    // QTextEdit would put a line separator into the same block for this key. Two blocks show that
    // the break is the same as one typed with plain Return.
    QCOMPARE(box.document()->blockCount(), 2);
    QCOMPARE(box.SelStart(), 2);
}

void tst_TextBox::reservedShortcutsBeatTheTextBox()
{
    QMainWindow window;
    auto *box = new TextBox(&window);
    window.setCentralWidget(box);
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction *del = Menus::addItem(menu, QStringLiteral("De&lete"), QKeySequence(Qt::Key_Delete));
    QSignalSpy fired(del, &QAction::triggered);
    window.show();
    window.activateWindow();
    // Qt gives a menu shortcut to its action only in the active window, so the second half of the
    // test would have nothing to observe without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    box->setText(QStringLiteral("abc"));

    QTest::keyClick(box, Qt::Key_Delete);
    // The box claims Delete as an editing key before the menu sees it: the action stays quiet and
    // the a at the caret goes.
    QCOMPARE(fired.size(), 0);
    QCOMPARE(box->Text(), QStringLiteral("bc"));

    // Once reserved, the key passes the box by and reaches the action. The text stays "bc", which
    // shows that the key isn't handled twice.
    box->setReservedShortcuts({QKeySequence(Qt::Key_Delete)});
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(fired.size(), 1);
    QCOMPARE(box->Text(), QStringLiteral("bc"));
}

namespace {

// The letters run through the alphabet so that a shift by one position shows up in a comparison.
// With spaces, each ninth character gives way to one: "abcdefgh jklmnopq stu".
QString longLine(int length, bool spaces)
{
    QString line;
    for (int i = 0; i < length; ++i)
        line += (spaces && i % 9 == 8) ? QChar(' ') : QChar('a' + i % 26);
    return line;
}

} // namespace

void tst_TextBox::longLinesKeepTheirText_data()
{
    QTest::addColumn<QString>("text");
    const QString words = longLine(5000, true);
    const QString letters = longLine(5000, false);
    QTest::newRow("one long line of words") << words;
    QTest::newRow("one long line without spaces") << letters;
    QTest::newRow("long line between short ones") << "short\n" + letters + "\nend\n";
    // The boundary case: a line that just fits must come back without an added break.
    QTest::newRow("exactly one piece") << longLine(TextBox::MaxBlockLength, false);
    // The leading a puts the first half of each pair at an odd index. A cut after an even number
    // of characters would then fall between the two halves of a pair.
    QTest::newRow("surrogate pairs at the cut")
        << QStringLiteral("a") + QStringLiteral("\U0001F600").repeated(TextBox::MaxBlockLength);
}

void tst_TextBox::longLinesKeepTheirText()
{
    QFETCH(QString, text);
    TextBox box;
    box.setText(text);
    QCOMPARE(box.Text(), text);
    QCOMPARE(box.textLength(), text.size());
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.text().isEmpty() || !block.text().front().isLowSurrogate());
    // A range from every position, across the cuts between pieces and the line breaks.
    for (int start = 0; start <= text.size(); ++start) {
        for (const int length : {0, 1, 7, TextBox::MaxBlockLength + 3}) {
            if (box.textMid(start, length) != text.mid(start, length))
                QFAIL(qPrintable(QStringLiteral("textMid(%1, %2)").arg(start).arg(length)));
        }
    }
    box.selectAll();
    QCOMPARE(box.SelText(), text);
    QScopedPointer<QMimeData> copied(box.createMimeDataFromSelection());
    QCOMPARE(copied->text(), text);

    TextBox pasted;
    pasted.insertFromMimeData(copied.data());
    QCOMPARE(pasted.Text(), text);
}

void tst_TextBox::longLineSelectionCountsOnlyText_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    const int piece = TextBox::MaxBlockLength;
    QTest::newRow("inside the first piece") << 10 << 20;
    QTest::newRow("across a piece boundary") << piece - 5 << 10;
    // This text position has two document positions, before and after the display break; the
    // selection must still read back from the same start.
    QTest::newRow("starting on a boundary") << piece << 3;
    QTest::newRow("ending on a boundary") << piece - 3 << 3;
    QTest::newRow("over several pieces") << 7 << 3 * piece;
    QTest::newRow("to the end") << 4000 << 1000;
}

void tst_TextBox::longLineSelectionCountsOnlyText()
{
    QFETCH(int, start);
    QFETCH(int, length);
    const QString text = longLine(5000, false);
    TextBox box;
    box.setText(text);
    // With a single block there would be no display break to leave out of the counts.
    QVERIFY(box.document()->blockCount() > 1);
    box.setSelStart(start);
    box.setSelLength(length);
    QCOMPARE(box.SelStart(), start);
    QCOMPARE(box.SelLength(), length);
    QCOMPARE(box.SelText(), text.mid(start, length));
    // Replacing the selection also removes the display breaks inside it, and the string beside it
    // knows nothing of them.
    box.setSelText(QStringLiteral("#"));
    QCOMPARE(box.Text(), text.left(start) + '#' + text.mid(start + length));
    QCOMPARE(box.SelStart(), start + 1);
}

void tst_TextBox::positionsFollowTypingInALongLine()
{
    // Keys typed, removed and pasted all over a line in pieces, each followed by a look at the
    // positions, as the status bar looks: every position must still name the same character.
    QString expected = longLine(5000, true) + QStringLiteral("\nshort\n") + longLine(3000, false);
    TextBox box;
    box.setText(expected);
    // At 1024 characters a piece the first line takes five blocks, the short one one and the last
    // one three, nine in all.
    QVERIFY(box.document()->blockCount() > 8);
    box.setFocus();
    // The places jump back and forth and include both sides of the first boundary, 1023 and 1024,
    // so that positions remembered from the last edit can't simply be carried on. They count in
    // the text as it stands at each step, after the earlier edits.
    const QList<int> places {4000, 10, 2500, 1023, 1024, 5003, 6000, 7500, 1, 4999};
    for (int step = 0; step < places.size(); ++step) {
        const int at = places.at(step);
        box.setSelStart(at);
        QCOMPARE(box.SelStart(), at);
        // The steps take turns: two typed letters, one character deleted, then a pasted-in break,
        // which splits a line that may already be in pieces.
        switch (step % 3) {
        case 0:
            QTest::keyClicks(&box, QStringLiteral("xy"));
            expected.insert(at, QStringLiteral("xy"));
            break;
        case 1:
            QTest::keyClick(&box, Qt::Key_Delete);
            expected.remove(at, 1);
            break;
        default:
            box.setSelText(QStringLiteral("p\nq"));
            expected.insert(at, QStringLiteral("p\nq"));
            break;
        }
        QCOMPARE(box.Text(), expected);
        // The document's own characters against the text at the converted positions: a check
        // that does not go back through the same conversion.
        const QTextDocument *document = box.document();
        // A QTextDocument ends with a paragraph separator that isn't part of the text, hence the -
        // 1.
        for (int place = 0; place < document->characterCount() - 1; ++place) {
            const QChar shown = document->characterAt(place);
            // Separators are left out because a display break has no character of its own in the
            // text, and a real break is a newline there.
            if (shown != QChar::ParagraphSeparator)
                QCOMPARE(expected.at(box.textPosition(place)), shown);
        }
    }
}

void tst_TextBox::longLineEditsNeverLoseABreak()
{
    const QString text = longLine(3000, false);
    const int piece = TextBox::MaxBlockLength;
    TextBox box;
    box.show();
    box.setFocus();
    box.setText(text);

    // Backspace at the start of a piece takes the character before the display break.
    QTextCursor cursor(box.document()->findBlockByNumber(1));
    // The cursor is placed by block, since it has to stand after the display break, at the very
    // start of the second piece.
    box.setTextCursor(cursor);
    QCOMPARE(box.SelStart(), piece);
    QTest::keyClick(&box, Qt::Key_Backspace);
    // The character at piece - 1 is gone. Had the key removed only the display break, the text
    // would be unchanged.
    QCOMPARE(box.Text(), text.left(piece - 1) + text.mid(piece));
    box.undo();
    QCOMPARE(box.Text(), text);

    // Return inside a piece is a real line break, also after undo and redo.
    box.setSelStart(piece + 5);
    QTest::keyClick(&box, Qt::Key_Return);
    // The break has to be told apart from the display breaks around it, and that difference has to
    // survive undo and redo.
    const QString broken = text.left(piece + 5) + '\n' + text.mid(piece + 5);
    QCOMPARE(box.Text(), broken);
    box.undo();
    QCOMPARE(box.Text(), text);
    box.redo();
    QCOMPARE(box.Text(), broken);
    // Ctrl+Return types a real break as well, next to the one that redo brought back.
    QTest::keyClick(&box, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(box.Text(), text.left(piece + 5) + "\n\n" + text.mid(piece + 5));
}

void tst_TextBox::bigTextsComeInSteps_data()
{
    QTest::addColumn<bool>("longLineInside");
    QTest::addColumn<bool>("waitForTheEventLoop");
    QTest::newRow("short lines, read at once") << false << false;
    QTest::newRow("short lines, from the event loop") << false << true;
    QTest::newRow("a long line far in, from the event loop") << true << true;
}

void tst_TextBox::bigTextsComeInSteps()
{
    QFETCH(bool, longLineInside);
    QFETCH(bool, waitForTheEventLoop);
    QString text;
    for (int line = 0; text.size() < 3 * TextBox::LoadInStepsAbove; ++line) {
        // Each line is 71 characters with its break, and the text grows to at least three times
        // the size above which loading goes in steps.
        text += QString::number(line).rightJustified(70, QLatin1Char('.')) + '\n';
        if (longLineInside && line == 20000)
            text += longLine(5000, true) + '\n';
    }
    TextBox box;
    box.show();
    QSignalSpy changes(&box, &TextBox::changed);
    box.setText(text);
    QVERIFY(box.isLoading());
    // Only a first part is in the document when setText returns; the rest is still to come.
    QVERIFY(box.document()->characterCount() < text.size() / 2);
    if (waitForTheEventLoop) {
        // Typed while the rest comes in: it stays where it was typed.
        box.setFocus();
        // The caret is at the start of the new text, so the x belongs in front of everything.
        QTest::keyClick(&box, Qt::Key_X);
        text.prepend(QLatin1Char('x'));
        QTRY_VERIFY_WITH_TIMEOUT(!box.isLoading(), 30000);
    }
    // In the row that doesn't wait, the text is read while loading is still going on. It must be
    // whole even so, and the check after it shows that loading is over by then.
    QCOMPARE(box.Text(), text);
    QVERIFY(!box.isLoading());
    // One change for setText and one for the typed x; the steps that bring in the rest raise none.
    QCOMPARE(changes.size(), waitForTheEventLoop ? 2 : 1);
    QVERIFY(box.document()->isUndoRedoEnabled());
    QCOMPARE(box.showsPieces(), longLineInside);

    // A new text drops what was still to come of the old one.
    box.setText(text);
    box.setText(QStringLiteral("short"));
    QCOMPARE(box.Text(), QStringLiteral("short"));
    QVERIFY(!box.isLoading());
}

void tst_TextBox::linesComeInWithTheirFormats_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("longLines");
    QTest::addColumn<bool>("waitForTheEventLoop");
    QTest::newRow("a small text") << 300 << false << false;
    QTest::newRow("a small text with long lines") << 300 << true << false;
    // Nothing waits for the event loop in this row, so reading Text() is what brings in the rest
    // before the blocks are looked at.
    QTest::newRow("a big text, taken in at once") << 60000 << false << false;
    QTest::newRow("a big text, from the event loop") << 60000 << false << true;
    QTest::newRow("a big text with long lines, from the event loop") << 60000 << true << true;
}

void tst_TextBox::linesComeInWithTheirFormats()
{
    QFETCH(int, lines);
    QFETCH(bool, longLines);
    QFETCH(bool, waitForTheEventLoop);
    // A property number in the range Qt leaves to applications, so it can't clash with a format
    // property of Qt's own.
    constexpr int Kind = QTextFormat::UserProperty + 100;
    // Runs of lines in one format, and lines alone in theirs.
    const auto kindOf = [](qsizetype line) { return line % 7 < 3 ? 0 : int(line % 3); };
    QString text;
    for (int line = 0; line < lines; ++line) {
        // Among 60000 lines, 500, 2500 and so on are long lines of words, and 1500, 3500 and so on
        // are long lines without spaces.
        const bool isLong = longLines && line % 1000 == 500;
        text += (isLong ? longLine(3000, line % 2000 == 500)
                        : QString::number(line).rightJustified(40, QLatin1Char('.')))
            + '\n';
    }
    TextBox box;
    box.show();
    box.setText(text, [kindOf](qsizetype line) {
        QTextBlockFormat format;
        if (kindOf(line) != 0)
            format.setProperty(Kind, kindOf(line));
        return format;
    });
    if (waitForTheEventLoop) {
        QVERIFY(box.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!box.isLoading(), 30000);
    }
    QCOMPARE(box.Text(), text);

    // Counts lines of the text, not blocks, because the formats were given by line number.
    qsizetype line = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        // A block that continues a long line has no line number of its own and must not move the
        // count on.
        if (LinePieces::startsInsideLine(block))
            continue;
        QCOMPARE(format.intProperty(Kind), kindOf(line));
        ++line;
    }
    // The text ends with a break, so an empty line follows the last one written.
    QCOMPARE(line, lines + 1);
    // Each kind is one format of the document, however many lines have it.
    QVERIFY(box.document()->allFormats().size() < 20);
}

void tst_TextBox::removalsKeepTheMarksOfTheirFirstLine_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QString();
    QTest::newRow("Delete") << int(Qt::Key_Delete) << QString();
    QTest::newRow("typing over the selection") << int(Qt::Key_Q) << QStringLiteral("q");
}

void tst_TextBox::removalsKeepTheMarksOfTheirFirstLine()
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
    // Position + 1 in the last block is after its a, so the selection takes the rest of the long
    // line, the real break and that a.
    cursor.setPosition(box.document()->lastBlock().position() + 1, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    // The start lies on a display break, and the text position doesn't count it.
    QCOMPARE(box.SelStart(), TextBox::MaxBlockLength);
    QTest::keyClick(&box, Qt::Key(key), Qt::NoModifier);
    // What stays is the first piece, then the typed letter if there is one, then bc. If the merged
    // block lost its mark as a continuation, a newline would appear after the first piece.
    const QString expected = text.left(TextBox::MaxBlockLength) + typed + QStringLiteral("bc");
    QCOMPARE(box.Text(), expected);
    box.undo();
    QCOMPARE(box.Text(), text);
    // Undo and redo have to carry the marks along with the characters, or a break would come or go
    // here.
    box.redo();
    QCOMPARE(box.Text(), expected);
}

QTEST_MAIN(tst_TextBox)
#include "tst_textbox.moc"
