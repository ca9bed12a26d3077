/*
 * Drives a TextBox whose lines are joined into shared blocks and compares it with plain strings
 * that go through the same edits. Text, line count, caret place, selection, undo and redo are all
 * judged from the string's own line breaks, so the way blocks are shared must not show through.
 * The joining threshold is a static setting: it is lowered before the first test and put back
 * after the last, and the tests in between depend on it.
 */
#include "platform/text/JoinedLines.h"
#include "platform/text/TextBox.h"
#include "platform/text/TextLines.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

// Texts whose lines share blocks (every text here, however small) read, edit, count lines and
// select as texts with a block per line do.
class tst_JoinedLines : public QObject
{
    Q_OBJECT

private slots:
    // At the normal threshold texts as short as these could keep a block per line, so this has to
    // run before a text is set.
    void initTestCase() { JoinedLines::setJoinAbove(0); }
    void cleanupTestCase() { JoinedLines::setJoinAbove(JoinedLines::JoinAbove); }
    void linesAndColumnsAtEveryPosition_data();
    void linesAndColumnsAtEveryPosition();
    void editsAcrossJoinersUndoAndRedo_data();
    void editsAcrossJoinersUndoAndRedo();
    void ownLineSeparatorsStayInTheText();
    void tripleClickSelectsTheLine();
};

namespace {

// Numbers divisible by 5 are followed by an empty line: lines(100) has 100 + 20 breaks and so 121
// lines, the last one empty.
QString lines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"line %1%2"_s.arg(i).arg(i % 5 ? u"\n"_s : u"\n\n"_s);
    return text;
}

// The line and column of each text position, counted in the text.
TextLines::Place placeIn(const QString &text, int position)
{
    const QStringView before = QStringView(text).first(position);
    const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
    return {int(before.count(u'\n')) + 1, int(position - lineStart) + 1};
}

} // namespace

void tst_JoinedLines::linesAndColumnsAtEveryPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("short lines") << lines(100) << QString();
    QTest::newRow("no final break") << u"a\nbc\n\nd"_s << QString();
    QTest::newRow("a long line put in among them")
        << lines(60) << QString(3000, u'w') + u"\nnext"_s;
}

void tst_JoinedLines::linesAndColumnsAtEveryPosition()
{
    QFETCH(QString, text);
    QFETCH(QString, inserted);
    TextBox box;
    box.show();
    box.setText(text);
    QVERIFY(box.joinsLines());
    // Fewer blocks than lines shows that lines really share blocks here; otherwise the rest would
    // test the ordinary case.
    QVERIFY(box.document()->blockCount() < text.count(u'\n') + 1);
    if (!inserted.isEmpty()) {
        // The box and the string must take the insertion at the same place, so the middle is
        // worked out for the box before the string grows.
        box.setSelStart(text.size() / 2);
        box.setSelText(inserted);
        text.insert(text.size() / 2, inserted);
        QVERIFY(box.showsPieces());
    }
    QCOMPARE(box.Text(), text);
    QCOMPARE(TextLines::lineCount(&box), text.count(u'\n') + 1);
    // The end of the text, after its last character, is a caret position too.
    for (int position = 0; position <= text.size(); ++position) {
        box.setSelStart(position);
        const TextLines::Place expected = placeIn(text, position);
        const TextLines::Place place = TextLines::caretPlace(&box);
        QCOMPARE(place.line, expected.line);
        QCOMPARE(place.column, expected.column);
        QCOMPARE(TextLines::textPositionOf(&box, place), position);
    }
}

void tst_JoinedLines::editsAcrossJoinersUndoAndRedo_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    const QString text = u"one\ntwo\nthree\nfour"_s;
    QTest::newRow("Backspace joins two lines")
        << 4 << 0 << int(Qt::Key_Backspace) << u"onetwo\nthree\nfour"_s;
    QTest::newRow("Delete joins two lines")
        << 7 << 0 << int(Qt::Key_Delete) << u"one\ntwothree\nfour"_s;
    QTest::newRow("Return splits a line")
        << 5 << 0 << int(Qt::Key_Return) << u"one\nt\nwo\nthree\nfour"_s;
    // Eight characters from position 2, "e\ntwo\nth", cross two joiners and give way to one x.
    QTest::newRow("typing over lines") << 2 << 8 << int(Qt::Key_X) << u"onxree\nfour"_s;
}

void tst_JoinedLines::editsAcrossJoinersUndoAndRedo()
{
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(int, key);
    QFETCH(QString, result);
    const QString text = u"one\ntwo\nthree\nfour"_s;
    TextBox box;
    box.show();
    box.setFocus();
    box.setText(text);
    // All four lines are in one block, so each break in this text is a joiner and the key acts on
    // joiners alone.
    QCOMPARE(box.document()->blockCount(), 1);
    box.setSelStart(position);
    box.setSelLength(length);
    QTest::keyClick(&box, Qt::Key(key));
    QCOMPARE(box.Text(), result);
    QCOMPARE(TextLines::lineCount(&box), result.count(u'\n') + 1);
    box.undo();
    QCOMPARE(box.Text(), text);
    box.redo();
    QCOMPARE(box.Text(), result);
    box.selectAll();
    QCOMPARE(box.SelText(), result);
}

void tst_JoinedLines::ownLineSeparatorsStayInTheText()
{
    // A line separator put in by the user is a character of the text, not a line break, as in
    // a text whose lines don't share blocks; the joiners around it stay line breaks.
    const QString text = u"ab\ncd\nef"_s;
    TextBox box;
    box.show();
    box.setFocus();
    box.setText(text);
    // Position 4 lies between c and d.
    box.setSelStart(4);
    QMimeData pasted;
    pasted.setText(u"x\u2028y\nz"_s);
    box.insertFromMimeData(&pasted);
    const QString withPaste = u"ab\ncx\u2028y\nzd\nef"_s;
    QCOMPARE(box.Text(), withPaste);
    // No key stands for this character, so the event is built by hand with the character as its
    // text.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"\u2028"_s);
    QApplication::sendEvent(&box, &typed);
    const QString withKey = u"ab\ncx\u2028y\nz\u2028d\nef"_s;
    QCOMPARE(box.Text(), withKey);
    QCOMPARE(TextLines::lineCount(&box), 4);
    box.selectAll();
    QCOMPARE(box.SelText(), withKey);
    // The typed character and the paste are separate undo steps; the single redo below brings back
    // the paste alone.
    box.undo();
    box.undo();
    QCOMPARE(box.Text(), text);
    box.redo();
    QCOMPARE(box.Text(), withPaste);
}

void tst_JoinedLines::tripleClickSelectsTheLine()
{
    TextBox box;
    box.resize(400, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setText(u"first line\nsecond line\nthird line"_s);
    QCOMPARE(box.document()->blockCount(), 1);
    // The second line starts at 11, so 14 is well inside it and the caret's rectangle gives a
    // point to click.
    box.setSelStart(14);
    const QPoint inSecond = box.cursorRect().center();
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, inSecond);
    // A press at the same spot soon after a double click counts as a triple click. QTextEdit's own
    // answer is to select the block, which here would be all three lines.
    QTest::mousePress(box.viewport(), Qt::LeftButton, Qt::NoModifier, inSecond);
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, Qt::NoModifier, inSecond);
    QCOMPARE(box.SelText(), u"second line"_s);
}

QTEST_MAIN(tst_JoinedLines)
#include "tst_joinedlines.moc"
