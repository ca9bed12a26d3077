/*
 * Works the Replace dialog, and with it Find Previous, Find Next and Go To Line, in a running
 * program through keys and clicks. Most of the checks compare the document's text, its selection
 * and the dialog's result label with the outcome expected. For large texts the expected outcome
 * comes from QString::replace with an equivalent expression, so the stepwise Replace All is
 * measured against a plain one. openReplace brings the dialog to a wanted state, and the step size
 * of Replacing, shared by the whole process, is lowered by some tests and put back by cleanup.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/text/TextLines.h"
#include "search/FindCommands.h"
#include "search/GoToLine.h"
#include "search/Replacing.h"
#include "search/Search.h"
#include "search/frmFind.h"
#include "search/frmReplace.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// Selections, as their start and length.
using Places = QList<QPair<int, int>>;

// The state the dialog's boxes should end up in, not the clicks to make. Tests fill it by
// position, as in {matchCase, wholeWord, regex}, and designated initializers must follow the
// declaration too, so the order of the fields matters.
struct Boxes
{
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
    bool inSelection = false;
    // The one option that is on unless a test turns it off; searches that run off the end are
    // expected to go on from the top.
    bool wrap = true;
};

// Space flips the box whatever its state, so a caller that wants a certain state has to look at
// isChecked first.
void toggle(QCheckBox *box)
{
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Space);
}

// Opens Replace with Ctrl+H in the document and fills it in as a user would, by keyboard.
frmReplace *openReplace(
    frmNotePad *document, const QString &find, const QString &with, const Boxes &boxes = {})
{
    QTest::keyClick(document->Text1, Qt::Key_H, Qt::ControlModifier);
    frmReplace *dialog = frmReplace::loaded();
    // Null stands for a dialog that was not loaded, not shown or not activated in time. Keys sent
    // to it in such a state would prove nothing.
    if (!dialog || !dialog->isVisible() || !QTest::qWaitForWindowActive(dialog))
        return nullptr;
    // The dialog may open with the document's selection or with the texts of its last use in these
    // boxes, so both are emptied before typing.
    dialog->txtFind->clear();
    QTest::keyClicks(dialog->txtFind, find);
    dialog->txtReplace->clear();
    QTest::keyClicks(dialog->txtReplace, with);
    // Each box as the keyboard reaches it: focused, then Space.
    const QList<std::pair<QCheckBox *, bool>> wanted {{dialog->chkCase, boxes.matchCase},
        {dialog->chkWord, boxes.wholeWord}, {dialog->chkRegex, boxes.regex},
        {dialog->chkSelection, boxes.inSelection}, {dialog->chkWrap, boxes.wrap}};
    for (const auto &[box, on] : wanted) {
        // A box that already has the wanted state must be left alone, since toggling would turn it
        // the wrong way.
        if (box->isChecked() != on)
            toggle(box);
    }
    return dialog;
}

void click(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A line of so many full pieces and 10 characters more, so it takes one piece beyond the number
// given. It has no break at its end.
QString longLine(int pieces)
{
    return QString(TextBox::MaxBlockLength * pieces + 10, QLatin1Char('x'));
}

// A text big enough that its lines share blocks, with words that a search for "cat" finds or
// must not find (other cases, inside longer words), a line longer than a step of Replace All
// and one shown in pieces.
QString bigText()
{
    // The table mixes hits and near misses: "cat_1" and "catalog" begin with the word, "concat"
    // ends with it, and the first three differ in case alone.
    const QStringList words {QStringLiteral("cat"), QStringLiteral("Cat"), QStringLiteral("CAT"),
        QStringLiteral("concat"), QStringLiteral("cat_1"), QStringLiteral("catalog"),
        QStringLiteral("x")};
    QString text;
    for (int line = 0; text.size() < 300000; ++line) {
        for (int word = 0; word < 8; ++word)
            text += words.at((line * 5 + word * 3) % words.size()) + QLatin1Char(' ');
        // 5000 characters without a match are several times the step of 997 that the tests set,
        // and the word behind them must still be found.
        if (line == 1000)
            text += QString(5000, QLatin1Char('y')) + QStringLiteral(" cat");
        // This line is longer than two blocks, so the text box has to show it in pieces, with a
        // match after the last of them.
        if (line == 2000)
            text += longLine(2) + QStringLiteral(" cat ");
        text += QLatin1Char('\n');
    }
    return text;
}

// The same expression as Replace All's, for a reference by QString::replace.
QRegularExpression reference(const QString &pattern, bool matchCase)
{
    // Multiline lets ^ and $ match at every line, and the Unicode option makes \w and \b know
    // letters beyond ASCII. If these drifted from what Replace All uses, the comparisons would
    // fail without any fault in the replacing.
    QRegularExpression::PatternOptions flags
        = QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(pattern, flags);
}

qsizetype matchCount(const QString &text, const QRegularExpression &expression)
{
    qsizetype count = 0;
    // The iterator moves on in the loop's last part, so the body just counts. Matches do not
    // overlap, as in a replacement.
    for (auto matches = expression.globalMatch(text); matches.hasNext(); matches.next())
        ++count;
    return count;
}

} // namespace

// Tests of Replace, Find Previous, Find Next and Go To Line. A test starts the program itself and
// may lower the step size, relying on cleanup to undo both.
class tst_Replace : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void replaceAllFollowsTheOptions_data();
    void replaceAllFollowsTheOptions();
    void replaceAllIsOneUndoStep();
    void emptyMatchesStepByWholeCharacters_data();
    void emptyMatchesStepByWholeCharacters();
    void findNextStepsOverAnEmptyMatchAsReplaceAllDoes_data();
    void findNextStepsOverAnEmptyMatchAsReplaceAllDoes();
    void replaceAllInStepsEqualsOneReplace_data();
    void replaceAllInStepsEqualsOneReplace();
    void cancelledReplaceAllKeepsWhatItReplaced();
    void findNextInStepsFindsTheNextMatch();
    void replaceAllInSelectionKeepsOutsideAlone();
    void replaceReplacesTheMatchAndFindsTheNext();
    void findNextWrapsOnlyWhenAsked();
    void invalidPatternIsReportedAndChangesNothing();
    void dialogIsReachedByKeyboard();
    void findPreviousSearchesTheOtherWay();
    void findPreviousWithoutSearchTextOpensFind();
    void dialogRemembersItsTextsWhenClosed_data();
    void dialogRemembersItsTextsWhenClosed();
    void goToCountsFileLines_data();
    void goToCountsFileLines();
    void goToPastTheLastLineGoesToIt_data();
    void goToPastTheLastLineGoesToIt();

private:
    ProgramFixture program;
};

void tst_Replace::cleanup()
{
    // The step size outlives the program run. Without this line the tests that follow one with
    // steps of 997 would run with them too.
    Replacing::setStepSize(Replacing::StepSize);
    program.end();
    // Any window a test leaves behind has to go with the program, or it could take keys meant for
    // the next one.
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

void tst_Replace::replaceAllFollowsTheOptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("report");

    QTest::newRow("any case") << "Cat cat CAT"
                              << "cat"
                              << "dog" << false << false << false << "dog dog dog"
                              << "Replaced 3 occurrences.";
    // A single replacement is reported in the singular.
    QTest::newRow("match case") << "Cat cat CAT"
                                << "cat"
                                << "dog" << true << false << false << "Cat dog CAT"
                                << "Replaced 1 occurrence.";
    // An underscore counts as part of a word and a full stop does not, so "cat_" stays and "cat."
    // changes, which makes two.
    QTest::newRow("whole word") << "cat concat cat_ cat."
                                << "cat"
                                << "dog" << false << true << false << "dog concat cat_ dog."
                                << "Replaced 2 occurrences.";
    // ^ and $ have to match at the break inside the text, not just at its two ends. The groups
    // then swap places: "bb=22" becomes "22:bb".
    QTest::newRow("regex groups") << "a=1\nbb=22"
                                  << "^(\\w+)=(\\d+)$"
                                  << "\\2:\\1" << false << false << true << "1:a\n22:bb"
                                  << "Replaced 2 occurrences.";
    // In the replacement \0 stands for the whole match and \n for a line break. The space between
    // "x1" and "y2" is not matched, so it opens the second line of the result.
    QTest::newRow("regex whole match and break") << "x1 y2"
                                                 << "[a-z]\\d"
                                                 << "<\\0>\\n"
                                                 << false << false << true << "<x1>\n <y2>\n"
                                                 << "Replaced 2 occurrences.";
    QTest::newRow("regex without case") << "ABC abc"
                                        << "b"
                                        << "-" << false << false << true << "A-C a-c"
                                        << "Replaced 2 occurrences.";
    QTest::newRow("regex whole word") << "ab abc"
                                      << "ab"
                                      << "X" << false << true << true << "X abc"
                                      << "Replaced 1 occurrence.";
    // The matches are empty, one at 0 and one at 3 after the break. Each still counts as a
    // replacement and inserts its text.
    QTest::newRow("regex empty matches") << "ab\ncd"
                                         << "^"
                                         << "> " << false << false << true << "> ab\n> cd"
                                         << "Replaced 2 occurrences.";
    // As an expression the dot would also match the plus in "a+b" and give two hits. One hit shows
    // that plain text is taken literally.
    QTest::newRow("text with regex characters, plain") << "a.b a+b"
                                                       << "a.b"
                                                       << "!" << false << false << false << "! a+b"
                                                       << "Replaced 1 occurrence.";
    // A search without result is told in the dialog's label and leaves the text as it was.
    QTest::newRow("nothing found") << "abc"
                                   << "z"
                                   << "y" << false << false << false << "abc"
                                   << "Cannot find \"z\".";
    // The long line has 2 * MaxBlockLength + 10 letters, which make MaxBlockLength + 5 pairs, and
    // the second line adds one more. The letters have to be paired along the whole line, across
    // the places where it is cut for display.
    QTest::newRow("across a long line's pieces")
        << longLine(2) + "\nxx"
        << "xx"
        << "y" << true << false << false
        << QString(TextBox::MaxBlockLength + 5, QLatin1Char('y')) + "\ny"
        << QStringLiteral("Replaced %1 occurrences.").arg(TextBox::MaxBlockLength + 6);
}

void tst_Replace::replaceAllFollowsTheOptions()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, regex);
    QFETCH(QString, expected);
    QFETCH(QString, report);

    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, text, 0);
    QVERIFY(focusText(document));
    // The three values fill the first fields of Boxes; the selection box stays off and wrapping
    // stays on.
    frmReplace *dialog = openReplace(document, find, with, {matchCase, wholeWord, regex});
    QVERIFY(dialog);
    click(dialog->cmdReplaceAll);
    QCOMPARE(document->Text1->Text(), expected);
    QCOMPARE(dialog->lblResult->text(), report);
    // Results of Replace All belong in the label, so no message box may have come up.
    QVERIFY(program.messages.isEmpty());
}

void tst_Replace::emptyMatchesStepByWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    const QString smile = QString::fromUtf8("\U0001F600");
    // A character outside the BMP is two units; a step of one unit lands inside it.
    QTest::newRow("quote every line") << smile + " one\ntwo\nthree"
                                      << "^"
                                      << "> ";
    QTest::newRow("mark every line end") << "one" + smile + "\ntwo" + smile + "\n"
                                         << "$"
                                         << "!";
    // The star matches a run of x where there is one and nothing elsewhere, so full and empty
    // matches alternate around the smiles.
    QTest::newRow("a star that matches nothing") << smile + "x" + smile + "xx"
                                                 << "x*"
                                                 << "-";
    // The lazy form prefers to match nothing, and the letter is taken at the same place on the
    // next try. Both are replaced.
    QTest::newRow("lazy: nothing, then the letter") << "a" + smile + "a"
                                                    << "a??"
                                                    << "-";
    QTest::newRow("word boundaries") << smile + " one two" + smile << "\\b"
                                     << "|";
    // The empty matches lie at 1 and 3, in front of the two smiles, so the result is an "a", then
    // each smile with "<" before it, then "b".
    QTest::newRow("before each smile") << "a" + smile + smile + "b"
                                       << "(?=\\x{1F600})"
                                       << "<";
    // The text is 6 units long and the matches lie at 0, 3 and 6: before the first smile, between
    // "a" and "b", and at the end. Places 1 and 5 are inside a smile and must not be tried.
    QTest::newRow("between characters") << smile + "ab" + smile << "\\B"
                                        << ".";
}

// Replace All with an expression that can match nothing replaces just what QString::replace does
// with the same expression, whatever characters come after an empty match.
void tst_Replace::emptyMatchesStepByWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, with);
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, text, 0);
    QVERIFY(focusText(document));
    frmReplace *dialog = openReplace(document, find, with, {.matchCase = true, .regex = true});
    QVERIFY(dialog);
    click(dialog->cmdReplaceAll);
    const QRegularExpression expression(
        find, QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
    // The expected text is computed here from a copy, which is why the rows carry none. The
    // expression ignores no case, in line with the Match Case box ticked above.
    QCOMPARE(document->Text1->Text(), QString(text).replace(expression, with));
}

void tst_Replace::findNextStepsOverAnEmptyMatchAsReplaceAllDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    // The caret starts at 0. A row goes on past the last match, so it also covers the return to
    // the top.
    QTest::addColumn<Places>("found"); // start and length at each Find Next
    const QString smile = QString::fromUtf8("\U0001F600");
    // With 2 units for the smile the lines start at 0, 7 and 11. The caret already sits on the
    // empty match at 0, so the first Find Next goes to 7, and 0 comes up only after the wrap.
    QTest::newRow("line starts after a smile") << smile + " one\ntwo\nthree"
                                               << "^" << Places {{7, 0}, {11, 0}, {0, 0}, {7, 0}};
    // After the empty match at a place comes the letter there, then the empty match after it.
    QTest::newRow("lazy") << "a" + smile << "a??"
                          << Places {{0, 1}, {1, 0}, {3, 0}, {0, 0}, {0, 1}};
}

// Find Next, sitting on an empty match, goes on to the match a Replace All would come to next,
// and never stops inside a character.
void tst_Replace::findNextStepsOverAnEmptyMatchAsReplaceAllDoes()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(Places, found);
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, text, 0);
    QVERIFY(focusText(document));
    frmReplace *dialog = openReplace(document, find, QString(), {.matchCase = true, .regex = true});
    QVERIFY(dialog);
    for (const auto &[start, length] : found) {
        click(dialog->cmdFindNext);
        QCOMPARE(qMakePair(document->Text1->SelStart(), document->Text1->SelLength()),
            qMakePair(start, length));
    }
    // Searching must leave the text untouched, even with an empty replacement in the dialog.
    QCOMPARE(document->Text1->Text(), text);
}

void tst_Replace::replaceAllIsOneUndoStep()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    // Each repeat holds "one" three times, so 50 of them give the 150 expected. The mixed line
    // ends have to come through Replace All and Undo unchanged.
    const QString text = QStringLiteral("one two one\r\nthree one\n").repeated(50);
    setText(document, text, 0);
    QVERIFY(focusText(document));
    // Gives the undo history a step of its own before Replace All, so that an Undo reaching too
    // far would show.
    QTest::keyClicks(document->Text1, "start ");
    const QString typed = document->Text1->Text();
    frmReplace *dialog = openReplace(document, "one", "1");
    click(dialog->cmdReplaceAll);
    QCOMPARE(dialog->lblResult->text(), QStringLiteral("Replaced 150 occurrences."));
    QVERIFY(!document->Text1->Text().contains("one"));

    // Edit > Undo takes back the whole Replace All, and nothing typed before it.
    QVERIFY(document->mnuEUndo->isEnabled());
    document->mnuEUndo->trigger();
    QCOMPARE(document->Text1->Text(), typed);
    QVERIFY(document->mnuERedo->isEnabled());
    document->mnuERedo->trigger();
    QVERIFY(!document->Text1->Text().contains("one"));
    // The text had no "1" before, so counting them counts the replacements that Redo made again.
    QCOMPARE(document->Text1->Text().count("1"), 150);
}

void tst_Replace::replaceAllInStepsEqualsOneReplace_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("regex");
    // The same search as an expression for QString::replace, and its replacement.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("replacement");

    QTest::newRow("any case") << "cat"
                              << "dog" << false << false << false << "cat"
                              << "dog";
    // A replacement longer than the match shifts the rest of the text, so a place noted before a
    // replacement no longer fits after it.
    QTest::newRow("match case, longer") << "cat"
                                        << "a longer word" << true << false << false << "cat"
                                        << "a longer word";
    // The lookarounds spell out the whole-word rule: no word character may stand directly before
    // or after the match.
    QTest::newRow("whole word") << "cat"
                                << "dog" << false << true << false << "(?<!\\w)cat(?!\\w)"
                                << "dog";
    QTest::newRow("whole word, match case, shorter")
        << "Cat"
        << "C" << true << true << false << "(?<!\\w)Cat(?!\\w)"
        << "C";
    QTest::newRow("expression with groups") << "(c)a(t)"
                                            << "\\2\\1" << false << false << true << "(c)a(t)"
                                            << "\\2\\1";
    // The start-of-line anchor must hold at real line starts and not wherever a step happens to
    // begin. The empty replacement makes the text shrink as the steps go on.
    QTest::newRow("expression at line starts") << "^cat "
                                               << "" << true << false << true << "^cat "
                                               << "";
}

void tst_Replace::replaceAllInStepsEqualsOneReplace()
{
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, regex);
    QFETCH(QString, expression);
    QFETCH(QString, replacement);

    // Steps far shorter than the text and than some of its lines, so matches lie at the ends
    // of steps and a line is read across several.
    Replacing::setStepSize(997);
    program.start();
    frmNotePad *document = program.activeDocument();
    const QString text = bigText();
    setText(document, text, 0);
    // Makes sure the text exercises both layouts, short lines sharing a block and a long line cut
    // into pieces. A change to bigText that lost either would fail here and not pass unnoticed.
    QVERIFY(document->Text1->joinsLines());
    QVERIFY(document->Text1->showsPieces());
    QVERIFY(focusText(document));
    const QRegularExpression same = reference(expression, matchCase);
    // The expected text is made from the original in one go, before the program touches its own.
    QString expected = text;
    expected.replace(same, replacement);
    // A row whose expression matched nothing would compare two unchanged texts and prove nothing.
    QVERIFY(expected != text);

    frmReplace *dialog = openReplace(document, find, with, {matchCase, wholeWord, regex});
    QVERIFY(dialog);
    click(dialog->cmdReplaceAll);
    // Counted in the original text, because a replacement may itself contain the word that is
    // searched for or remove it.
    QCOMPARE(dialog->lblResult->text(),
        QStringLiteral("Replaced %1 occurrences.").arg(matchCount(text, same)));
    QVERIFY(document->Text1->Text() == expected);

    // One Undo brings back the whole text; Redo does it all again.
    document->mnuEUndo->trigger();
    QVERIFY(document->Text1->Text() == text);
    document->mnuERedo->trigger();
    QVERIFY(document->Text1->Text() == expected);
    QVERIFY(program.messages.isEmpty());
}

void tst_Replace::cancelledReplaceAllKeepsWhatItReplaced()
{
    // With more than 300000 characters and steps of 997 there are some 300 steps, so there is time
    // to cancel before the end.
    Replacing::setStepSize(997);
    program.start();
    frmNotePad *document = program.activeDocument();
    const QString text = bigText();
    setText(document, text, 0);
    QVERIFY(focusText(document));
    const QString typed = document->Text1->Text();
    frmReplace *dialog = openReplace(document, "cat", "dog", {.wholeWord = true});
    QVERIFY(dialog);
    // Cancel as soon as the events run between two steps.
    QTimer::singleShot(0, dialog, [dialog] {
        // The progress dialog is looked up as a child of the Replace dialog. A QVERIFY that fails
        // in here leaves just this function; the test then fails by the checks on the label as
        // well.
        auto *progress = dialog->findChild<QProgressDialog *>();
        QVERIFY(progress);
        auto *cancel = progress->findChild<QPushButton *>();
        QVERIFY(cancel);
        cancel->click();
    });
    // This click returns once Replace All has stopped, so the cancelling had to be scheduled
    // before it.
    click(dialog->cmdReplaceAll);
    const QRegularExpression report(QStringLiteral(
        "^Stopped after (\\d+) replacements; Undo brings the text back as it was.$"));
    const QRegularExpressionMatch stopped = report.match(dialog->lblResult->text());
    // On a mismatch the label's actual text is printed, which tells a command that ran to its end
    // from one that reported something else.
    QVERIFY2(stopped.hasMatch(), qPrintable(dialog->lblResult->text()));
    const int replaced = stopped.captured(1).toInt();
    // Case is ignored here because the Match Case box was left off, so "Cat" and "CAT" count as
    // well.
    const QRegularExpression word = reference(QStringLiteral("(?<!\\w)cat(?!\\w)"), false);
    QVERIFY(replaced > 0);
    // Fewer than all matches proves that the command was really cut short; together with the check
    // above it rules out both ends.
    QVERIFY(replaced < matchCount(text, word));

    // The first matches are replaced, the others as they were.
    QString expected;
    qsizetype from = 0;
    auto matches = word.globalMatch(text);
    // Rebuilds the text as it should be after that many replacements: the part between two matches
    // is copied and the match exchanged. The first line begins "cat concat x CAT", so the first
    // round copies nothing and sets from to 3, and the second copies the 10 characters up to 13.
    for (int i = 0; i < replaced; ++i) {
        const QRegularExpressionMatch match = matches.next();
        expected += QStringView(text).sliced(from, match.capturedStart() - from);
        expected += QStringLiteral("dog");
        from = match.capturedEnd();
    }
    // Everything after the last replaced match is taken over as it was, further matches included.
    expected += QStringView(text).sliced(from);
    QVERIFY(document->Text1->Text() == expected);
    // The progress went with the command.
    QVERIFY(!dialog->findChild<QProgressDialog *>());

    // One Undo has to be enough even though the command was stopped halfway.
    document->mnuEUndo->trigger();
    QVERIFY(document->Text1->Text() == typed);
}

void tst_Replace::findNextInStepsFindsTheNextMatch()
{
    // Find Next reads a plain text a step at a time: from carets all over a big text, each
    // finds the next whole word, the last wraps round to the first.
    Replacing::setStepSize(997);
    program.start();
    frmNotePad *document = program.activeDocument();
    const QString text = bigText();
    setText(document, text, 0);
    QVERIFY(focusText(document));
    frmReplace *dialog = openReplace(document, "Cat", "", {.matchCase = true, .wholeWord = true});
    QVERIFY(dialog);
    const QRegularExpression word = reference(QStringLiteral("(?<!\\w)Cat(?!\\w)"), true);
    const QRegularExpressionMatch first = word.match(text);
    QVERIFY(first.hasMatch());
    // The stride is far longer than a step, so the carets fall at varying places in lines and
    // steps. The last ones may have no match behind them, which is the wrapping case.
    for (qsizetype caret = 0; caret <= text.size(); caret += 23431) {
        // The offset moves the start of the search without cutting the text, so the lookbehind
        // still sees the character before the caret.
        QRegularExpressionMatch next = word.match(text, caret);
        if (!next.hasMatch())
            next = first;
        // Puts the caret at the place to search from, replacing the selection that the previous
        // round left.
        document->Text1->setSelStart(int(caret));
        click(dialog->cmdFindNext);
        QCOMPARE(document->Text1->SelStart(), int(next.capturedStart()));
        QCOMPARE(document->Text1->SelText(), QStringLiteral("Cat"));
    }
    // Replace replaces a selection that is a match, and only then.
    QTest::keyClicks(dialog->txtReplace, "Dog");
    // Kept because Replace moves the selection on to the next match, after which the place just
    // replaced could no longer be asked for.
    const int at = document->Text1->SelStart();
    click(dialog->cmdReplace);
    QCOMPARE(document->Text1->textMid(at, 3), QStringLiteral("Dog"));
    // Selects "og" inside the new "Dog". It is no match for "Cat", so the Replace below may search
    // but must not change anything.
    document->Text1->setSelStart(at + 1);
    document->Text1->setSelLength(2);
    const QString before = document->Text1->Text();
    click(dialog->cmdReplace);
    QVERIFY(document->Text1->Text() == before);
}

void tst_Replace::replaceAllInSelectionKeepsOutsideAlone()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    // The 7 characters from 4 are "| a a |". Two of the six letters lie inside and are the ones
    // that may change.
    setText(document, "a a | a a | a a", 4, 7);
    QVERIFY(focusText(document));
    frmReplace *dialog = openReplace(document, "a", "bb", {.inSelection = true});
    click(dialog->cmdReplaceAll);
    QCOMPARE(document->Text1->Text(), QStringLiteral("a a | bb bb | a a"));
    QCOMPARE(dialog->lblResult->text(), QStringLiteral("Replaced 2 occurrences."));
    // The selection covers the replaced text.
    QCOMPARE(document->Text1->SelText(), QStringLiteral("| bb bb |"));

    // Takes the selection away while the In Selection box stays ticked. Replace All must then
    // refuse and not fall back to the whole text.
    document->Text1->setSelStart(0);
    click(dialog->cmdReplaceAll);
    QCOMPARE(document->Text1->Text(), QStringLiteral("a a | bb bb | a a"));
    QCOMPARE(dialog->lblResult->text(), QStringLiteral("Select the text to replace in first."));
}

void tst_Replace::replaceReplacesTheMatchAndFindsTheNext()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    // The group catches the digit, so "key=1" becomes "k1" and the text shrinks by 3 at each
    // replacement.
    setText(document, "key=1 key=2 key=3", 0);
    QVERIFY(focusText(document));
    frmReplace *dialog = openReplace(document, "key=(\\d)", "k\\1", {.regex = true});
    // The first Replace only finds: nothing was selected that matches.
    click(dialog->cmdReplace);
    QCOMPARE(document->Text1->Text(), QStringLiteral("key=1 key=2 key=3"));
    QCOMPARE(document->Text1->SelText(), QStringLiteral("key=1"));
    // Now a match is selected, so it is replaced, and the next one, moved from 6 to 3, is selected
    // in the same click.
    click(dialog->cmdReplace);
    QCOMPARE(document->Text1->Text(), QStringLiteral("k1 key=2 key=3"));
    QCOMPARE(document->Text1->SelStart(), 3);
    QCOMPARE(document->Text1->SelText(), QStringLiteral("key=2"));
    // Finding moves on without replacing, which leaves "key=2" behind for the wrap checked at the
    // end.
    click(dialog->cmdFindNext);
    QCOMPARE(document->Text1->SelText(), QStringLiteral("key=3"));
    click(dialog->cmdReplace);
    QCOMPARE(document->Text1->Text(), QStringLiteral("k1 key=2 k3"));
    // Wrapped round to the one left.
    QCOMPARE(document->Text1->SelStart(), 3);
}

void tst_Replace::findNextWrapsOnlyWhenAsked()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    // The caret is past the first "cat", so the one at 8 is found first and the one at 0 can be
    // reached only by wrapping.
    setText(document, "cat dog cat", 5);
    QVERIFY(focusText(document));
    frmReplace *dialog = openReplace(document, "cat", "", {.wrap = false});
    click(dialog->cmdFindNext);
    QCOMPARE(document->Text1->SelStart(), 8);
    // With wrapping off the failed search leaves the selection on the match it had and explains
    // itself in the label.
    click(dialog->cmdFindNext);
    QCOMPARE(document->Text1->SelStart(), 8);
    QCOMPARE(dialog->lblResult->text(), QStringLiteral("Cannot find \"cat\"."));

    toggle(dialog->chkWrap);
    QVERIFY(dialog->chkWrap->isChecked());
    click(dialog->cmdFindNext);
    QCOMPARE(document->Text1->SelStart(), 0);
    QCOMPARE(document->Text1->SelLength(), 3);
    // A search that succeeds clears the message of the failed one before it.
    QCOMPARE(dialog->lblResult->text(), QString());
}

void tst_Replace::invalidPatternIsReportedAndChangesNothing()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, "a(b", 0);
    QVERIFY(focusText(document));
    // The group is never closed, so the pattern cannot be compiled. The document holds the same
    // three characters, so a fallback to a plain search would find and replace them.
    frmReplace *dialog = openReplace(document, "a(b", "x", {.regex = true});
    for (QPushButton *button : {dialog->cmdReplaceAll, dialog->cmdReplace, dialog->cmdFindNext}) {
        click(button);
        QCOMPARE(document->Text1->Text(), QStringLiteral("a(b"));
        QVERIFY2(dialog->lblResult->text().startsWith("Invalid regular expression: "),
            qPrintable(dialog->lblResult->text()));
        // The pattern has 3 characters and the error lies at its end. Counted from 1 that is
        // character 4.
        QVERIFY(dialog->lblResult->text().endsWith(" at character 4."));
        QVERIFY(dialog->lblResult->isVisible());
    }
    // The text being equal is not enough: the document must not count as edited either.
    QVERIFY(!document->document().isModified());
}

void tst_Replace::dialogIsReachedByKeyboard()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, "red green red", 0, 3);
    QVERIFY(focusText(document));
    QTest::keyClick(document->Text1, Qt::Key_H, Qt::ControlModifier);
    frmReplace *dialog = frmReplace::loaded();
    QVERIFY(dialog && dialog->isVisible());
    // The selection is proposed as the text to find.
    QCOMPARE(dialog->txtFind->text(), QStringLiteral("red"));
    QTRY_COMPARE(QApplication::focusWidget(), dialog->txtFind);
    // Alt with a letter reaches a box or button through its label, here the box for the
    // replacement.
    QTest::keyClick(dialog, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), dialog->txtReplace);
    QTest::keyClicks(dialog->txtReplace, "blue");
    QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(document->Text1->Text(), QStringLiteral("blue green blue"));
    QCOMPARE(dialog->lblResult->accessibleName(), QStringLiteral("Result"));
    const QRect screen = dialog->screen()->availableGeometry();
    QVERIFY(screen.contains(dialog->frameGeometry()));
    // A button narrower than its size hint would cut off its caption.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        QVERIFY(button->width() >= button->sizeHint().width());
    // Esc unloads it.
    QTest::keyClick(dialog->txtReplace, Qt::Key_Escape);
    QTRY_VERIFY(!frmReplace::loaded());
}

void tst_Replace::findPreviousSearchesTheOtherWay()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    // Upward the search starts two characters before the caret, as Find's does.
    setText(document, "ab ab ab ab", 8);
    QVERIFY(focusText(document));
    // Set directly, so that F3 and Shift+F3 have something to look for without the Find dialog.
    Search::SearchText = QStringLiteral("ab");
    QTest::keyClick(document->Text1, Qt::Key_F3, Qt::ShiftModifier);
    // From caret 8 the search begins at 6 and matches there. From that match it begins at 4, so
    // the next one found is at 3.
    QCOMPARE(document->Text1->SelStart(), 6);
    QTest::keyClick(document->Text1, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(document->Text1->SelStart(), 3);
    // Find Next goes on downward from there; the remembered direction is unchanged.
    QTest::keyClick(document->Text1, Qt::Key_F3);
    QCOMPARE(document->Text1->SelStart(), 6);
    QCOMPARE(Search::SearchDirection, Search::Down);
    // With the direction upward, Find Previous searches downward.
    Search::SearchDirection = Search::Up;
    QTest::keyClick(document->Text1, Qt::Key_F3, Qt::ShiftModifier);
    // The match at 9 is the last, so the search below runs off the end of the text.
    QCOMPARE(document->Text1->SelStart(), 9);
    // The message will come up while the next key is handled, so its answer has to be waiting.
    program.messageAnswers.enqueue(MessageBoxes::Ok);
    QTest::keyClick(document->Text1, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages.at(0).prompt, QStringLiteral("Cannot find \"ab\""));
}

void tst_Replace::findPreviousWithoutSearchTextOpensFind()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, "xy xy xy", 8);
    QVERIFY(focusText(document));
    // No search text is stored yet, so the key has nothing to look for and brings up the dialog.
    QTest::keyClick(document->Text1, Qt::Key_F3, Qt::ShiftModifier);
    frmFind *dialog = FindCommands::FindDialog();
    QVERIFY(dialog && dialog->isVisible());
    // In the dialog Shift+F3 is Find Previous too, F3 Find Next.
    QTest::keyClicks(dialog->Text1, "xy");
    // Typing in the dialog does not store the text by itself, so it is set here for the two keys
    // to use.
    Search::SearchText = QStringLiteral("xy");
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog->Text1, Qt::Key_F3, Qt::ShiftModifier);
    // "xy" stands at 0, 3 and 6. Typing found nothing below caret 8 and left it there, so the
    // upward search starts at 6.
    QCOMPARE(document->Text1->SelStart(), 6);
    QTest::keyClick(dialog->Text1, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(document->Text1->SelStart(), 3);
    QTest::keyClick(dialog->Text1, Qt::Key_F3);
    QCOMPARE(document->Text1->SelStart(), 6);
}

void tst_Replace::dialogRemembersItsTextsWhenClosed_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Close") << false;
    QTest::newRow("Esc") << true;
}

void tst_Replace::dialogRemembersItsTextsWhenClosed()
{
    QFETCH(bool, byEscape);
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, "red green\nred", 0);
    QVERIFY(focusText(document));
    frmReplace *dialog = openReplace(document, "green", "blue");
    QVERIFY(dialog);
    if (byEscape)
        QTest::keyClick(dialog->txtReplace, Qt::Key_Escape);
    else
        click(dialog->cmdClose);
    // The dialog has to be gone before Ctrl+H is pressed again, or the test would look at the old
    // one and prove nothing about remembering.
    QTRY_VERIFY(!frmReplace::loaded());

    // Opened again with nothing selected, it shows what it held.
    QVERIFY(focusText(document));
    QTest::keyClick(document->Text1, Qt::Key_H, Qt::ControlModifier);
    // Fetched anew, since the earlier pointer belongs to the dialog that was unloaded.
    dialog = frmReplace::loaded();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->txtFind->text(), QStringLiteral("green"));
    QCOMPARE(dialog->txtReplace->text(), QStringLiteral("blue"));
    QVERIFY(dialog->cmdReplaceAll->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), dialog->txtFind);
    // Replaces without typing into either box, so the remembered texts have to work and not just
    // be shown.
    QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(document->Text1->Text(), QStringLiteral("red blue\nred"));
    click(dialog->cmdClose);
    QTRY_VERIFY(!frmReplace::loaded());

    // A selection of one line is still proposed; what to replace it with stays.
    setText(document, document->Text1->Text(), 0, 3);
    QVERIFY(focusText(document));
    QTest::keyClick(document->Text1, Qt::Key_H, Qt::ControlModifier);
    dialog = frmReplace::loaded();
    QVERIFY(dialog);
    QCOMPARE(dialog->txtFind->text(), QStringLiteral("red"));
    QCOMPARE(dialog->txtReplace->text(), QStringLiteral("blue"));
}

void tst_Replace::goToCountsFileLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");

    // Long enough to be shown in several pieces. These must count as one line, or the lines behind
    // it would get higher numbers.
    const QString one = longLine(3);
    const int oneSize = int(one.size());
    QTest::newRow("second line") << "ab\ncd\nef" << 2 << 1 << 3;
    QTest::newRow("column") << "ab\ncdef\ngh" << 2 << 3 << 5;
    // A column past the end stops before the line's break, at 2, and does not run on into the next
    // line.
    QTest::newRow("column past the end") << "ab\ncd\nef" << 1 << 40 << 2;
    QTest::newRow("last line") << "ab\ncd\nef" << 3 << 2 << 7;
    // An emoji is one character of the column, two positions of the text.
    QTest::newRow("column after emoji")
        << "a\n" + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(2) + "xy" << 2 << 4 << 7;
    QTest::newRow("after a long line") << one + "\nsecond\nthird" << 2 << 1 << oneSize + 1;
    // The third line starts 1 + 7 characters after the long one, past its break and "second" with
    // its own, and column 3 adds 2.
    QTest::newRow("third after a long line") << one + "\nsecond\nthird" << 3 << 3 << oneSize + 10;
    QTest::newRow("far into a long line") << "a\n" + one << 2 << 3000 << 2 + 2999;
    QTest::newRow("after two long lines")
        << one + "\n" + one + "\nend" << 3 << 2 << 2 * oneSize + 3;
}

void tst_Replace::goToCountsFileLines()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, expected);

    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, text, 0);
    QVERIFY(focusText(document));
    QTest::keyClick(document->Text1, Qt::Key_G, Qt::ControlModifier);
    // Go To is modal, and the key press returns with it still open, so it can be found as the
    // active modal widget and filled in.
    auto *dialog = qobject_cast<frmGoTo *>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    // The largest number allowed is the count of breaks plus one, taken from the text and not from
    // the lines as displayed.
    QCOMPARE(dialog->spnLine->maximum(), int(text.count(QLatin1Char('\n'))) + 1);
    QTRY_COMPARE(QApplication::focusWidget(), dialog->spnLine);
    QTest::keyClicks(dialog->spnLine, QString::number(line));
    QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
    // Selects what the column box holds, so that the digits typed next replace it and are not
    // added to it.
    QTest::keyClick(dialog->spnColumn, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog->spnColumn, QString::number(column));
    QTest::keyClick(dialog->spnColumn, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(document->Text1->SelStart(), expected);
    QCOMPARE(document->Text1->SelLength(), 0);
    const TextLines::Place place = TextLines::caretPlace(document->Text1);
    // Asks for the line the other way round, from the caret, so both directions have to agree on
    // what a line is.
    QCOMPARE(place.line, line);
}

void tst_Replace::goToPastTheLastLineGoesToIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("line");
    QTest::newRow("the last line") << "41" << 41;
    QTest::newRow("one past it") << "42" << 41;
    QTest::newRow("three digits") << "999" << 41;
    // Far beyond what an int can hold, so it has to be cut down to the last line instead of being
    // rejected or wrapping round to a small number.
    QTest::newRow("more digits than any number") << "99999999999999999999999" << 41;
    QTest::newRow("inside") << "7" << 7;
}

void tst_Replace::goToPastTheLastLineGoesToIt()
{
    QFETCH(QString, typed);
    QFETCH(int, line);

    program.start();
    frmNotePad *document = program.activeDocument();
    QStringList lines;
    // Builds 41 lines without a break after the last, so 41 is the highest line there is.
    for (int i = 1; i <= 41; ++i)
        lines << QStringLiteral("line %1").arg(i);
    setText(document, lines.join(QLatin1Char('\n')), 0);
    QVERIFY(focusText(document));
    QTest::keyClick(document->Text1, Qt::Key_G, Qt::ControlModifier);
    auto *dialog = qobject_cast<frmGoTo *>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    // The digits are sent to the line box, which is ready for them once it has the focus.
    QTRY_COMPARE(QApplication::focusWidget(), dialog->spnLine);
    QTest::keyClicks(dialog->spnLine, typed);
    // Every digit typed stays in the box.
    QCOMPARE(dialog->spnLine->text(), typed);
    QTest::keyClick(dialog->spnLine, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(TextLines::caretPlace(document->Text1).line, line);
    // The column was not touched, so the caret belongs at the start of the line.
    QCOMPARE(TextLines::caretPlace(document->Text1).column, 1);
}

QTEST_MAIN(tst_Replace)
#include "tst_replace.moc"
