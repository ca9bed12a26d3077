/*
 * Drives the Find dialog, the F3 command and the text finders beneath them, mostly by real key
 * presses and mouse clicks against a running program. A typical test starts the program through
 * the shared fixture, fills a document's text, opens the dialog, acts as a user would and then
 * compares the document's selection and the static state in Search. That state (text, direction,
 * case, last match) outlives the dialog, so several tests set it directly or check it after
 * closing. Message boxes are answered from a queue filled beforehand and recorded for checking.
 * Four further tests leave the dialog out and compare the finders and the kept text against a
 * reference, three of them with seeded random input.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/Twips.h"
#include "search/FindCommands.h"
#include "search/Search.h"
#include "search/SearchableText.h"
#include "search/TextFinder.h"
#include "search/frmFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

namespace {

// Marks a step that must end in a message instead of a new selection. It can share a list with
// results of selection(), because those have the form "3+3" and can't equal it.
const QString CannotFind = QStringLiteral("Cannot find");

// Gives start and length as one string, so that a failed comparison shows both at once: "3+2" is
// the two characters at positions 3 and 4.
QString selection(const frmNotePad *document)
{
    return QStringLiteral("%1+%2")
        .arg(document->Text1->SelStart())
        .arg(document->Text1->SelLength());
}

// Presses a key in the document's text, as the user does.
bool pressInText(frmNotePad *document, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    // The focus comes first because Qt matches menu shortcuts such as F3 and Ctrl+Z against the
    // focused widget and its window. Without the focus no key is sent, and the caller's QVERIFY
    // reports the false.
    if (!focusText(document))
        return false;
    QTest::keyClick(document->Text1, key, modifiers);
    return true;
}

// Search > Find from the document's menu; the dialog it shows, once it is active.
frmFind *openFind(frmNotePad *document)
{
    // Triggers the menu action itself, so the document needs no focus. If a dialog is already open
    // the same one is returned, with its proposed text renewed. The result is null both when no
    // dialog exists and when it doesn't become active before the wait runs out, so callers check
    // it before use.
    document->mnuSFind->trigger();
    frmFind *dialog = FindCommands::FindDialog();
    // The dialog belongs to the frame, and Qt counts a window active while the window it belongs
    // to is: wait for the dialog itself.
    if (dialog && !QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
        return nullptr;
    return dialog;
}

// Types `text` into `widget`; QTest's own typing knows ASCII characters only.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Works by UTF-16 unit: "é" (0xE9) goes out as an event that carries its text and no known
        // key, while "e" goes out as an ordinary key click.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces the dialog's search text by typing.
void typeSearchText(frmFind *dialog, const QString &text)
{
    // Select all and Delete come before typing, because the dialog may open with a proposed text
    // in the field. With an empty `text` the field simply ends up empty.
    dialog->Text1->setFocus();
    QTest::keyClick(dialog->Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(dialog->Text1, Qt::Key_Delete);
    typeText(dialog->Text1, text);
}

// A mouse click where the user clicks a button: on the indicator of a check box or option
// button, in the middle of a push button.
void click(QAbstractButton *button)
{
    // The style needs the button's own rectangle and state to say where the indicator lies;
    // initFrom copies them from the widget.
    QStyleOptionButton option;
    option.initFrom(button);
    QPoint where = button->rect().center();
    // A check box or option button can be wider than its indicator and label, so its centre may
    // lie outside the part that reacts to a click. The indicator does react.
    if (qobject_cast<QCheckBox *>(button))
        where = button->style()
                    ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, button)
                    .center();
    else if (qobject_cast<QRadioButton *>(button))
        where = button->style()
                    ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button)
                    .center();
    QTest::mouseClick(button, Qt::LeftButton, {}, where);
}

// Each line is 79 letters and a newline, 80 characters, so 5000 lines put whatever follows at
// position 400000.
QString linesOf(int count)
{
    return QString(QString(79, QLatin1Char('x')) + QLatin1Char('\n')).repeated(count);
}

} // namespace

// Qt Test runs the private slots one after another; a slot whose name ends in _data supplies the
// rows for the test of the same name. The tests share one fixture, so a test may not depend on
// what an earlier one left in it; cleanup() enforces that after each test and each row.
class tst_Search : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void findersAgreeWithQt();
    void keptTextFollowsEveryEdit();
    void partsOfABigTextMissNoMatch_data();
    void partsOfABigTextMissNoMatch();
    void ignoringCaseAgreesWithTheUpperCasedText();
    void upperCasingKeepsEveryPosition_data();
    void upperCasingKeepsEveryPosition();

    void searchSteps_data();
    void searchSteps();
    void findButtonWalksThroughOccurrences();
    void movedCaretRestartsTheSearchThere();
    void searchSeesEditsMadeAfterASearch_data();
    void searchSeesEditsMadeAfterASearch();

    void findDialogHasItsDesignValues();
    void tabOrderAndAccessKey();
    void findButtonIsEnabledExactlyWhileThereIsText();
    void enterFindsAndEscCancels();
    void selectionIsProposedAndTheFirstFindStartsAtTheCaret();
    void cancelKeepsANewTextForF3();
    void titleBarCloseKeepsTheOldSearch();
    void upSurvivesCancelAndReopening();
    void matchCaseBoxIsSetButNeverCleared();
    void f3BeforeAnySearchOpensTheDialog();
    void f3RunsOnlyInTheActiveDocument();
    void oneDialogForTheWholeProgram();
    void findWithNoDocumentDoesNothing();
    void endingTheProgramClosesTheDialog();

    void dialogBelongsToTheFrame();
    void proposedTextArrivesSelected_data();
    void proposedTextArrivesSelected();
    void f3InTheDialogRepeatsTheSearch();
    void tabEntersTheDirectionsAtTheChosenOne_data();
    void tabEntersTheDirectionsAtTheChosenOne();
    void hugeProposalIsAnsweredAtOnceAndSearchedWhole();
    void cannotFindShowsALongTextInOneShortLine_data();
    void cannotFindShowsALongTextInOneShortLine();

private:
    // Lives as long as the test object. Tests that need the program call start() themselves; its
    // recorded messages and queued answers carry over between tests unless they are cleared.
    ProgramFixture program;
};

// Runs after each test and each data row, also after those that never started the program. Ending
// comes first, since the checks ask whether a dialog or window outlived it. Clearing the lists
// keeps an unused answer from being taken by a message box of the next test, and keeps message
// counts starting at zero.
void tst_Search::cleanup()
{
    program.end();
    QVERIFY(!FindCommands::FindDialog());
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
    program.messages.clear();
    program.messageAnswers.clear();
    program.unexpectedDialog = false;
}

void tst_Search::findersAgreeWithQt()
{
    // Random texts over small alphabets give many near misses at every offset of the eight-wide
    // comparisons; Qt's own search is the reference.
    QRandomGenerator random(4711);
    // The fixed seed makes each run see the same texts, so a failure can be repeated. Odd rounds
    // use two letters, which gives the most partial matches; even rounds add a third letter and a
    // newline.
    for (int round = 0; round < 400; ++round) {
        const QString alphabet = round % 2 ? QStringLiteral("ab") : QStringLiteral("abc\n");
        auto randomText = [&](int size) {
            QString text;
            for (int i = 0; i < size; ++i)
                text += alphabet.at(random.bounded(int(alphabet.size())));
            return text;
        };
        const QString haystack = randomText(random.bounded(70));
        // Haystacks have 0 to 69 characters. Needles have 1 to 4 in two rounds of three and 1 to
        // 20 in the third, so some are longer than the haystack and can't be found. An empty
        // needle never occurs.
        const QString needle = randomText(1 + random.bounded(round % 3 ? 4 : 20));
        // Starts two positions before the text and ends two past it, so that out-of-range starts
        // are covered as well as each valid one.
        for (qsizetype from = -2; from <= haystack.size() + 2; ++from) {
            // Qt counts a negative start from the end of the text, whereas TextFinder must treat
            // it as 0. Clamping first makes the two comparable: -2 becomes 0, and size + 2 becomes
            // size.
            const qsizetype clamped = std::clamp<qsizetype>(from, 0, haystack.size());
            QCOMPARE(TextFinder::indexOf(haystack, needle, from),
                QStringView(haystack).indexOf(needle, clamped));
            // Searching up from before the text finds nothing, even if a match starts at 0;
            // clamping alone would wrongly expect that match. A start past the end counts as the
            // end.
            const qsizetype expectedUp
                = from < 0 ? -1 : QStringView(haystack).lastIndexOf(needle, clamped);
            QCOMPARE(TextFinder::lastIndexOf(haystack, needle, from), expectedUp);
        }
    }
}

void tst_Search::upperCasingKeepsEveryPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The signs are the neighbours of the letter ranges: @ and [ stand directly before A and after
    // Z, ` and { directly before a and after z. A range test that is off by one would change one
    // of them.
    QTest::newRow("ASCII") << "abc XYZ 09@[`{"
                           << "ABC XYZ 09@[`{";
    // Upper-casing can leave or enter a range: ÿ (U+00FF) becomes Ÿ (U+0178), outside Latin-1, and
    // the dotless ı (U+0131) becomes the ASCII letter I.
    QTest::newRow("Latin-1 and beyond") << "été ÿ ı"
                                        << "ÉTÉ Ÿ I";
    QTest::newRow("Greek sigmas") << "σς"
                                  << "ΣΣ";
    // Full Unicode upper-casing would turn ß into SS and shift all later positions by one. A match
    // found in the upper-cased copy must be valid in the original text, so such letters stay as
    // they are.
    QTest::newRow("sharp s keeps its length") << "straße"
                                              << "STRAßE";
    QTest::newRow("ligature keeps its length") << "ﬁx"
                                               << "ﬁX";
    // One letter in two UTF-16 units, which must be converted as a pair: D801 DC28 becomes D801
    // DC00.
    QTest::newRow("supplementary plane") << QString::fromUtf8("\xF0\x90\x90\xA8") // U+10428
                                         << QString::fromUtf8("\xF0\x90\x90\x80"); // U+10400
    // A high surrogate with no low one after it is not a character. It passes through unchanged,
    // and the letter behind it must not be swallowed as its second half.
    QTest::newRow("lone surrogate kept")
        << QString(QChar(0xD801)) + "a" << QString(QChar(0xD801)) + "A";
}

void tst_Search::upperCasingKeepsEveryPosition()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TextFinder::upperCased(text), expected);
    // The old content is longer than each text in the table, so characters left behind by
    // upperCaseInto would show up in the comparison.
    QString reused = QStringLiteral("a longer text from an earlier search");
    TextFinder::upperCaseInto(text, reused);
    QCOMPARE(reused, expected);
}

// Each row gives a text, a caret and the search settings, then the expected result of each search
// in turn. Together the rows fix the stepping rule: a repeated search starts one character beside
// the start of the last match, and a fresh one starts at a distance from the caret that differs
// between down and up.
void tst_Search::searchSteps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("up");
    // The selection after each search: the Find button first, then F3 in the document.
    QTest::addColumn<QStringList>("steps");

    // The first search starts at the caret, 0; the second at 1 and finds 3; the third at 4 and
    // finds nothing. The fourth shows that a failed search neither wraps round nor moves the
    // starting point.
    QTest::newRow("down three times") << "abcabc" << 0 << "abc" << false << false
                                      << QStringList {"0+3", "3+3", CannotFind, CannotFind};
    // The next search starts one past the start of the match and not at its end, so after 0+2 the
    // overlapping 1+2 is found.
    QTest::newRow("overlapping") << "aaa" << 0 << "aa" << false << false
                                 << QStringList {"0+2", "1+2", CannotFind};
    QTest::newRow("down from the caret")
        << "abcabc" << 1 << "abc" << false << false << QStringList {"3+3", CannotFind};
    QTest::newRow("case ignored") << "xx abc" << 0 << "ABC" << false << false
                                  << QStringList {"3+3"};
    QTest::newRow("case matched") << "xx abc" << 0 << "ABC" << true << false
                                  << QStringList {CannotFind};
    QTest::newRow("case matched finds its own")
        << "abc ABC" << 0 << "ABC" << true << false << QStringList {"4+3"};
    QTest::newRow("case ignored beyond ASCII")
        << "Straße ÉTÉ" << 0 << "été" << false << false << QStringList {"7+3"};
    // Follows from ß keeping its length when case is ignored: it is compared as ß, never as two
    // letters.
    QTest::newRow("sharp s is not SS")
        << "STRASSE" << 0 << "ß" << false << false << QStringList {CannotFind};
    QTest::newRow("up from the end")
        << "abcabc" << 6 << "abc" << false << true << QStringList {"3+3", "0+3", CannotFind};
    QTest::newRow("up from 0") << "abcabc" << 0 << "abc" << false << true
                               << QStringList {CannotFind};
    // A fresh upward search looks for matches that start at caret - 2 or before. From 1 that is
    // -1, so the match at 0 is not found.
    QTest::newRow("up from 1 on a fresh start")
        << "abcabc" << 1 << "abc" << false << true << QStringList {CannotFind};
    // From 4 the search begins at 2, so the c at 3, directly before the caret, is passed over and
    // the one at 0 is found.
    QTest::newRow("up skips the character before the caret")
        << "cabc" << 4 << "c" << false << true << QStringList {"0+1", CannotFind};
    // Shows the two upward starting points together: the fresh search goes from 3 to 1 and finds
    // 1+2, while the repeat goes back one from that match, to 0, and finds 0+2.
    QTest::newRow("up overlapping")
        << "aaa" << 3 << "aa" << false << true << QStringList {"1+2", "0+2", CannotFind};
    // Places the needle four characters before MaxBlockLength, so "need" lies before that limit
    // and "le" behind it. A search that looked at each piece by itself would not see the word.
    const QString longA(TextBox::MaxBlockLength - 4, QLatin1Char('a'));
    QTest::newRow("across a piece of a long line")
        << longA + "needle" + QString(2000, QLatin1Char('c')) << 0 << "needle" << false << false
        << QStringList {QStringLiteral("%1+6").arg(longA.size()), CannotFind};
    // The caret is at the end of the text: longA, 6 characters of needle and 2000 more. The
    // upper-case needle also takes this search through the path that ignores case.
    QTest::newRow("up across a piece of a long line")
        << longA + "needle" + QString(2000, QLatin1Char('c')) << int(longA.size()) + 2006
        << "NEEDLE" << false << true
        << QStringList {QStringLiteral("%1+6").arg(longA.size()), CannotFind};
    QTest::newRow("beyond 16-bit positions") << linesOf(5000) + "needle" << 0 << "needle" << false
                                             << false << QStringList {"400000+6", CannotFind};
    // The length is 6 + 400000 + 6 = 400012, which is where the caret stands. The last needle
    // starts at 400006; the next one up is at 0, some 400000 characters away.
    QTest::newRow("up from beyond 16-bit positions")
        << "needle" + linesOf(5000) + "needle" << 400012 << "needle" << false << true
        << QStringList {"400006+6", "0+6"};
    // Far apart in a big text.
    const int stretch = 1 << 20;
    // Three characters short of 1 << 20, so a needle placed behind it starts at 1048573 and runs
    // across position 1048576.
    const QString stretchOfA(stretch - 3, QLatin1Char('a'));
    QTest::newRow("beyond a million characters")
        << stretchOfA + "needle" + stretchOfA << 0 << "NEEDLE" << false << false
        << QStringList {QStringLiteral("%1+6").arg(stretch - 3), CannotFind};
    // The second needle starts at 6 + (stretch - 3) = stretch + 3, and the whole text has 2 *
    // stretch + 6 characters, so the caret is at its end.
    QTest::newRow("up beyond a million characters")
        << "needle" + stretchOfA + "needle" + stretchOfA << 2 * stretch + 6 << "needle" << true
        << true << QStringList {QStringLiteral("%1+6").arg(stretch + 3), "0+6"};
}

// Runs one row: the settings are made in the dialog, the first search comes from its Find button
// and the rest from F3 in the document. Both routes have to continue the same search, so a
// position kept by only one of them would break the expected steps.
void tst_Search::searchSteps()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(bool, up);
    QFETCH(QStringList, steps);

    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, text, caret);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    typeSearchText(dialog, needle);
    if (matchCase)
        click(dialog->chkCase);
    if (up)
        click(dialog->optDirection[0]);
    // The check box and the option buttons write to Search as soon as they are clicked; the values
    // are there before Find is pressed.
    QCOMPARE(Search::SearchMatchCase, matchCase ? 1 : 0);
    QCOMPARE(Search::SearchDirection, up ? 0 : 1);
    // One Ok is queued for each expected message, and before the searches, because a message box
    // needs its answer while the search is still running.
    for (qsizetype i = steps.count(CannotFind); i > 0; --i)
        program.messageAnswers.enqueue(MessageBoxes::Ok);

    for (int i = 0; i < steps.size(); ++i) {
        const QString before = selection(document);
        const qsizetype messages = program.messages.size();
        if (i == 0)
            click(dialog->cmdFind);
        else
            QVERIFY(pressInText(document, Qt::Key_F3));
        // A failed search must ask exactly once and leave the selection as it was; a successful
        // one must not ask at all.
        if (steps.at(i) == CannotFind) {
            QCOMPARE(program.messages.size(), messages + 1);
            const MessageBoxes::Request &asked = program.messages.last();
            QCOMPARE(asked.prompt, "Cannot find \"" + needle + "\"");
            QCOMPARE(asked.buttons, int(MessageBoxes::OkOnly));
            QCOMPARE(asked.title, QStringLiteral("MDI"));
            QCOMPARE(selection(document), before);
        } else {
            QCOMPARE(program.messages.size(), messages);
            QCOMPARE(selection(document), steps.at(i));
        }
        // Holds after failures too: the recorded position is then the unchanged start of the
        // selection. Opening the dialog sets SearchFromCaret, and the first search has to clear
        // it, or the next one would start at the caret again and find the same match.
        QCOMPARE(Search::LastMatchStart, document->Text1->SelStart());
        QVERIFY(!Search::SearchFromCaret);
    }
    QVERIFY(!program.unexpectedDialog);
}

void tst_Search::findButtonWalksThroughOccurrences()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("one two one two one"), 0);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    typeSearchText(dialog, QStringLiteral("one"));

    QStringList seen;
    // The button is clicked repeatedly with the dialog left open. It must stay visible and remain
    // the registered dialog, since this is how a user steps through matches.
    for (int i = 0; i < 3; ++i) {
        click(dialog->cmdFind);
        seen << selection(document);
    }
    QCOMPARE(seen, (QStringList {"0+3", "8+3", "16+3"}));
    QVERIFY(dialog->isVisible());
    QCOMPARE(FindCommands::FindDialog(), dialog);
    QVERIFY(program.messages.isEmpty());
}

void tst_Search::movedCaretRestartsTheSearchThere()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("aaaa"), 0);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    typeSearchText(dialog, QStringLiteral("a"));
    click(dialog->cmdFind);
    QCOMPARE(selection(document), QStringLiteral("0+1"));

    // Right collapses the selection at its end, so the caret stands at 1; the search starts
    // there and not one character further on.
    QVERIFY(pressInText(document, Qt::Key_Right));
    // The second Right takes the caret to 2, away from the last match at 0. The result tells the
    // cases apart: carrying on from that match would select 1+1, and starting one past the caret
    // would select 3+1.
    QVERIFY(pressInText(document, Qt::Key_Right));
    QCOMPARE(document->Text1->SelStart(), 2);
    QVERIFY(pressInText(document, Qt::Key_F3));
    QCOMPARE(selection(document), QStringLiteral("2+1"));
}

// SearchableText keeps the text and an upper-cased copy of it. One row searches with case and one
// without, so that an edit has to be visible both ways.
void tst_Search::searchSeesEditsMadeAfterASearch_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::newRow("case matched") << true;
    QTest::newRow("case ignored") << false;
}

void tst_Search::searchSeesEditsMadeAfterASearch()
{
    QFETCH(bool, matchCase);
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("xx abc"), 0);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    typeSearchText(dialog, QStringLiteral("abc"));
    if (matchCase)
        click(dialog->chkCase);
    click(dialog->cmdFind);
    QCOMPARE(selection(document), QStringLiteral("3+3"));

    // Typed over the match, then found again at the new place; then undone and found again.
    QVERIFY(focusText(document));
    // Home drops the selection and puts the caret at 0, so the letters go in front of the text:
    // "xx abc" becomes "abcxx abc", and the old match moves from 3 to 6.
    QTest::keyClick(document->Text1, Qt::Key_Home);
    QTest::keyClicks(document->Text1, QStringLiteral("abc"));
    QCOMPARE(document->Text1->Text(), QStringLiteral("abcxx abc"));
    // Typing left the caret at 3. Back at 0, the reopened search has to find the new word first; a
    // search in the text from before the edit would still answer 3.
    document->Text1->setSelStart(0);
    dialog = openFind(document);
    click(dialog->cmdFind);
    QCOMPARE(selection(document), QStringLiteral("0+3"));
    // One undo takes back all three typed letters. The search must then answer 3 again, and no
    // longer the 0 that was right a moment ago.
    QVERIFY(pressInText(document, Qt::Key_Z, Qt::ControlModifier));
    QCOMPARE(document->Text1->Text(), QStringLiteral("xx abc"));
    document->Text1->setSelStart(0);
    dialog = openFind(document);
    click(dialog->cmdFind);
    QCOMPARE(selection(document), QStringLiteral("3+3"));
}

// Checks the dialog as first shown, with nothing remembered and nothing selected. Positions and
// sizes are given in twips and converted by Twips, so the expected pixels come from the same
// conversion at whatever resolution the test runs.
void tst_Search::findDialogHasItsDesignValues()
{
    program.start();
    frmFind *dialog = openFind(program.activeDocument());
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Find"));
    QCOMPARE(dialog->pos(), Twips::point(3840, 2610));
    QCOMPARE(dialog->size(), Twips::size(4950, 1395));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->font().bold());
    QCOMPARE(dialog->font().pointSizeF(), 8.25);

    QCOMPARE(dialog->Label1->text(), QStringLiteral("Fi&nd What:"));
    QCOMPARE(dialog->Label1->geometry(), Twips::rect(120, 240, 975, 255));
    QCOMPARE(dialog->Text1->geometry(), Twips::rect(1200, 120, 2415, 500));
    QCOMPARE(dialog->Frame1->title(), QStringLiteral("Direction"));
    QCOMPARE(dialog->Frame1->geometry(), Twips::rect(1560, 720, 2052, 612));
    // Index 0 is Up and 1 is Down, the same numbers as Search::SearchDirection. The buttons are
    // children of Frame1, so their geometry counts from the frame's corner and not from the
    // dialog's.
    QCOMPARE(dialog->optDirection[0]->text(), QStringLiteral("&Up"));
    QCOMPARE(dialog->optDirection[0]->parentWidget(), dialog->Frame1);
    QCOMPARE(dialog->optDirection[0]->geometry(), Twips::rect(240, 240, 612, 252));
    QCOMPARE(dialog->optDirection[1]->text(), QStringLiteral("&Down"));
    QCOMPARE(dialog->optDirection[1]->geometry(), Twips::rect(960, 240, 852, 252));
    QVERIFY(dialog->optDirection[1]->isChecked());
    QVERIFY(!dialog->optDirection[0]->isChecked());
    QCOMPARE(dialog->chkCase->text(), QStringLiteral("Match &Case"));
    QCOMPARE(dialog->chkCase->geometry(), Twips::rect(120, 720, 1335, 495));
    QVERIFY(!dialog->chkCase->isChecked());
    QCOMPARE(dialog->cmdFind->text(), QStringLiteral("&Find"));
    QCOMPARE(dialog->cmdFind->geometry(), Twips::rect(3720, 120, 1092, 372));
    QVERIFY(dialog->cmdFind->isDefault());
    QVERIFY(!dialog->cmdFind->isEnabled());
    QCOMPARE(dialog->cmdcancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->cmdcancel->geometry(), Twips::rect(3720, 600, 1092, 372));
    QCOMPARE(QApplication::focusWidget(), dialog->Text1);
}

void tst_Search::tabOrderAndAccessKey()
{
    program.start();
    frmFind *dialog = openFind(program.activeDocument());
    QVERIFY(dialog);
    QCOMPARE(QApplication::focusWidget(), dialog->Text1);
    // The Find button takes the focus only while it is enabled.
    QTest::keyClicks(dialog->Text1, QStringLiteral("x"));

    QList<QWidget *> order;
    // Five presses lead once round the dialog and back to the text; the sixth shows that the round
    // begins again. Each key goes to the widget that has the focus at that moment.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget();
    }
    // The two direction buttons are one tab stop, entered at the chosen one.
    QCOMPARE(order,
        (QList<QWidget *> {dialog->chkCase, dialog->optDirection[1], dialog->cmdFind,
            dialog->cmdcancel, dialog->Text1, dialog->chkCase}));
    // Up still stands directly before Down in the focus chain, although Tab went past it.
    QCOMPARE(dialog->optDirection[0]->nextInFocusChain(), dialog->optDirection[1]);

    // Alt+N is the access key of the label "Fi&nd What:". A label can't take the focus and hands
    // it to its partner, the text field. The focus is on the check box before this, so the jump is
    // real.
    QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), dialog->Text1);
}

void tst_Search::findButtonIsEnabledExactlyWhileThereIsText()
{
    program.start();
    frmFind *dialog = openFind(program.activeDocument());
    QVERIFY(dialog);
    QCOMPARE(dialog->Text1->text(), QString());
    QVERIFY(!dialog->cmdFind->isEnabled());

    QTest::keyClicks(dialog->Text1, QStringLiteral("ab"));
    QVERIFY(dialog->cmdFind->isEnabled());
    // One letter is left after the first Backspace, so the button has to stay enabled; it turns
    // off with the second, when the field is empty.
    QTest::keyClick(dialog->Text1, Qt::Key_Backspace);
    QVERIFY(dialog->cmdFind->isEnabled());
    QTest::keyClick(dialog->Text1, Qt::Key_Backspace);
    QVERIFY(!dialog->cmdFind->isEnabled());

    // A disabled default button ignores Enter.
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QVERIFY(program.messages.isEmpty());
    // The remembered text is still empty, which shows that Enter started no search, not even one
    // that ended silently.
    QCOMPARE(Search::SearchText, QString());
}

void tst_Search::enterFindsAndEscCancels()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("a b a b"), 0);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    QTest::keyClicks(dialog->Text1, QStringLiteral("b"));

    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QCOMPARE(selection(document), QStringLiteral("2+1"));
    // Return is the main key and Enter the one on the number pad; both have to press the default
    // button. The letter b stands at 2 and 6.
    QTest::keyClick(dialog->Text1, Qt::Key_Enter);
    QCOMPARE(selection(document), QStringLiteral("6+1"));

    // The new letters are added to the b already searched for. Esc acts like the Cancel button and
    // remembers "b a", though no search has been made with it.
    QTest::keyClicks(dialog->Text1, QStringLiteral(" a"));
    QTest::keyClick(dialog->Text1, Qt::Key_Escape);
    QTRY_VERIFY(!FindCommands::FindDialog());
    QCOMPARE(Search::SearchText, QStringLiteral("b a"));
}

void tst_Search::selectionIsProposedAndTheFirstFindStartsAtTheCaret()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("foo x foo"), 0, 3);
    // A different remembered text shows that the selection takes precedence over it.
    Search::SearchText = QStringLiteral("earlier");

    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    QCOMPARE(dialog->Text1->text(), QStringLiteral("foo"));
    QVERIFY(dialog->cmdFind->isEnabled());
    QVERIFY(Search::SearchFromCaret);

    // The first search starts at the caret and not one past it, so it selects the very word that
    // was proposed, 0+3. The second goes on to 6.
    click(dialog->cmdFind);
    QCOMPARE(selection(document), QStringLiteral("0+3"));
    click(dialog->cmdFind);
    QCOMPARE(selection(document), QStringLiteral("6+3"));

    // With nothing selected the remembered text is proposed.
    document->Text1->setSelStart(1);
    QCOMPARE(openFind(document), dialog);
    QCOMPARE(dialog->Text1->text(), QStringLiteral("foo"));
    click(dialog->cmdFind);
    QCOMPARE(selection(document), QStringLiteral("6+3"));

    // A long selection is searched whole, not cut at the line edit's usual limit.
    const QString longText(40000, QLatin1Char('q'));
    setText(document, longText, 0, int(longText.size()));
    click(openFind(document)->cmdFind);
    QCOMPARE(Search::SearchText, longText);
    QCOMPARE(selection(document), QStringLiteral("0+40000"));
}

// Cancel gives up the dialog but not what was typed in it. F3 then searches for that text without
// reopening the dialog; with case ignored, "CD" matches the "cd" at 3 and at 9.
void tst_Search::cancelKeepsANewTextForF3()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("ab cd ab cd"), 0);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    QTest::keyClicks(dialog->Text1, QStringLiteral("CD"));
    click(dialog->cmdcancel);
    QVERIFY(!FindCommands::FindDialog());
    QCOMPARE(Search::SearchText, QStringLiteral("CD"));

    QVERIFY(pressInText(document, Qt::Key_F3));
    QCOMPARE(selection(document), QStringLiteral("3+2"));
    QVERIFY(pressInText(document, Qt::Key_F3));
    QCOMPARE(selection(document), QStringLiteral("9+2"));
    QVERIFY(!FindCommands::FindDialog());
}

// Closing by the title bar differs from Cancel: the typed text is dropped and the earlier one
// stays remembered.
void tst_Search::titleBarCloseKeepsTheOldSearch()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    Search::SearchText = QStringLiteral("old");
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    QCOMPARE(dialog->Text1->text(), QStringLiteral("old"));
    typeSearchText(dialog, QStringLiteral("new"));

    QVERIFY(dialog->close());
    QVERIFY(!FindCommands::FindDialog());
    QCOMPARE(Search::SearchText, QStringLiteral("old"));
    QCOMPARE(Search::SearchMatchCase, 0);
    // The dialog is unregistered at once, but its window may take a moment to go, so this check is
    // repeated until the frame is the last visible window.
    QTRY_VERIFY(ProgramFixture::visibleTopLevels() == QList<QWidget *> {frmMDI::instance()});

    // Reopened, the dialog is a fresh one that shows the remembered text again.
    dialog = openFind(document);
    QVERIFY(dialog);
    QCOMPARE(dialog->Text1->text(), QStringLiteral("old"));
}

// The direction is kept in Search and written at the click, so neither a search nor a typed text
// is needed for it. A new dialog sets its option buttons from there.
void tst_Search::upSurvivesCancelAndReopening()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    click(dialog->optDirection[0]);
    QCOMPARE(Search::SearchDirection, 0);
    click(dialog->cmdcancel);
    QTRY_VERIFY(!FindCommands::FindDialog());

    dialog = openFind(document);
    QVERIFY(dialog);
    QVERIFY(dialog->optDirection[0]->isChecked());
    QVERIFY(!dialog->optDirection[1]->isChecked());
    click(dialog->optDirection[1]);
    QCOMPARE(Search::SearchDirection, 1);
}

// Clicking the box sets the remembered value to 1 and clicking again sets it back to 0. A dialog
// opened after Cancel takes the check mark from that value, and calling up a dialog that is
// already open leaves a cleared box clear.
void tst_Search::matchCaseBoxIsSetButNeverCleared()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    click(dialog->chkCase);
    QCOMPARE(Search::SearchMatchCase, 1);
    click(dialog->cmdcancel);
    QTRY_VERIFY(!FindCommands::FindDialog());

    dialog = openFind(document);
    QVERIFY(dialog);
    QVERIFY(dialog->chkCase->isChecked());

    click(dialog->chkCase);
    QCOMPARE(Search::SearchMatchCase, 0);
    QCOMPARE(openFind(document), dialog);
    QVERIFY(!dialog->chkCase->isChecked());
}

// With no text remembered F3 has nothing to repeat, so it opens the dialog instead of reporting a
// failed search. The caret stays at 1, and SearchFromCaret is set just as when the menu opens the
// dialog.
void tst_Search::f3BeforeAnySearchOpensTheDialog()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("abc"), 1);

    QVERIFY(pressInText(document, Qt::Key_F3));
    frmFind *dialog = FindCommands::FindDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->Text1->text(), QString());
    QVERIFY(!dialog->cmdFind->isEnabled());
    QVERIFY(Search::SearchFromCaret);
    QCOMPARE(selection(document), QStringLiteral("1+0"));
    QVERIFY(program.messages.isEmpty());
}

void tst_Search::f3RunsOnlyInTheActiveDocument()
{
    program.start();
    frmNotePad *first = program.activeDocument();
    frmNotePad *second = openSlot();
    setText(first, QStringLiteral("find me, find me"), 0);
    setText(second, QStringLiteral("and find me"), 0);
    Search::SearchText = QStringLiteral("find");
    // Both documents have a menu action for F3. Qt triggers neither when two actions claim a
    // shortcut at once, so the counters check that exactly one fires, and in the right document;
    // the selections alone would not show an extra trigger.
    QSignalSpy firstF3(first->mnuSFindNext, &QAction::triggered);
    QSignalSpy secondF3(second->mnuSFindNext, &QAction::triggered);

    QVERIFY(pressInText(second, Qt::Key_F3));
    QCOMPARE(selection(second), QStringLiteral("4+4"));
    QCOMPARE(selection(first), QStringLiteral("0+0"));
    QCOMPARE(firstF3.size(), 0);
    QCOMPARE(secondF3.size(), 1);

    QVERIFY(pressInText(first, Qt::Key_F3));
    QCOMPARE(selection(first), QStringLiteral("0+4"));
    QCOMPARE(selection(second), QStringLiteral("4+4"));
    QCOMPARE(firstF3.size(), 1);
    QCOMPARE(secondF3.size(), 1);
}

void tst_Search::oneDialogForTheWholeProgram()
{
    program.start();
    frmNotePad *first = program.activeDocument();
    setText(first, QStringLiteral("word"), 0);
    frmNotePad *second = openSlot();
    setText(second, QStringLiteral("a word"), 0);

    QVERIFY(focusText(first));
    frmFind *dialog = openFind(first);
    QVERIFY(dialog);
    QVERIFY(focusText(second));
    // Opening from the second document returns the dialog that the first one opened. The focus was
    // moved first, so that the second document is the active one when Find is clicked.
    QCOMPARE(openFind(second), dialog);
    int dialogs = 0;
    // Counts hidden windows too, so a second dialog that was created but not shown would be
    // noticed.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        dialogs += qobject_cast<frmFind *>(window) ? 1 : 0;
    QCOMPARE(dialogs, 1);

    // The Find button searches the frame's active document.
    typeSearchText(dialog, QStringLiteral("word"));
    click(dialog->cmdFind);
    QCOMPARE(selection(second), QStringLiteral("2+4"));
    QCOMPARE(selection(first), QStringLiteral("0+0"));
}

void tst_Search::findWithNoDocumentDoesNothing()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    // Without a text the Find button would be disabled and the click further down would prove
    // nothing.
    QTest::keyClicks(dialog->Text1, QStringLiteral("x"));
    QVERIFY(document->closeWindow());
    // Delivers deletions that were put off with deleteLater; they would otherwise wait for the
    // event loop, and the document has to be really gone for this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!program.activeDocument());

    // Without an active document the click neither searches nor reports a failure, and the dialog
    // stays open. The two commands have to accept a null document in the same way.
    click(dialog->cmdFind);
    QVERIFY(program.messages.isEmpty());
    QVERIFY(dialog->isVisible());
    FindCommands::ShowFind(nullptr);
    FindCommands::FindNext(nullptr);
    QVERIFY(program.messages.isEmpty());

    // The frame's own File > Exit ends the program at once, the dialog with it.
    QPointer<frmFind> watched = dialog;
    frmMDI::instance()->mnuFExit->trigger();
    QVERIFY(!dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watched);
    QVERIFY(!FindCommands::FindDialog());
}

// The same end as by File > Exit, reached by closing the frame while a document is still open.
void tst_Search::endingTheProgramClosesTheDialog()
{
    program.start();
    frmFind *dialog = openFind(program.activeDocument());
    QVERIFY(dialog);
    QPointer<frmFind> watched = dialog;

    // The frame's close box: the documents agree, the frame unloads and the program ends.
    QVERIFY(frmMDI::instance()->close());
    QVERIFY(!dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!watched);
    QVERIFY(!FindCommands::FindDialog());
}

void tst_Search::dialogBelongsToTheFrame()
{
    // The window manager keeps a window's own dialogs above it, however often the user clicks
    // into the frame.
    frmMDI *frame = program.start();
    frmFind *dialog = openFind(program.activeDocument());
    QVERIFY(dialog);
    QVERIFY(dialog->isWindow());
    QCOMPARE(dialog->parentWidget(), frame);
    // Being a child widget isn't enough for the window manager, which knows native windows only.
    // The transient parent is the link it sees, so that is checked as well.
    QCOMPARE(dialog->windowHandle()->transientParent(), frame->windowHandle());
    QVERIFY(!dialog->isModal());
}

void tst_Search::proposedTextArrivesSelected_data()
{
    QTest::addColumn<bool>("fromSelection");
    QTest::newRow("the selection") << true;
    QTest::newRow("the remembered text") << false;
}

void tst_Search::proposedTextArrivesSelected()
{
    QFETCH(bool, fromSelection);
    program.start();
    frmNotePad *document = program.activeDocument();
    // The last argument is the selected length: 3 selects "foo", and 0 leaves just a caret, in
    // which case the remembered "bar" is proposed.
    setText(document, QStringLiteral("foo bar"), 0, fromSelection ? 3 : 0);
    Search::SearchText = QStringLiteral("bar");
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    const QString proposed = fromSelection ? QStringLiteral("foo") : QStringLiteral("bar");
    QCOMPARE(QApplication::focusWidget(), dialog->Text1);
    QCOMPARE(dialog->Text1->selectedText(), proposed);

    // Typing replaces it; opened again, the dialog proposes and selects afresh.
    QTest::keyClicks(dialog->Text1, QStringLiteral("xy"));
    QCOMPARE(dialog->Text1->text(), QStringLiteral("xy"));
    // Takes the focus away first, so that the second opening has to bring it back. "xy" was
    // neither searched for nor confirmed by Cancel, so it gives way to the proposal.
    dialog->cmdcancel->setFocus();
    QCOMPARE(openFind(document), dialog);
    QCOMPARE(QApplication::focusWidget(), dialog->Text1);
    QCOMPARE(dialog->Text1->selectedText(), proposed);
}

void tst_Search::f3InTheDialogRepeatsTheSearch()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("abc abc abc"), 0);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    QTest::keyClicks(dialog->Text1, QStringLiteral("abc"));
    click(dialog->cmdFind);
    QCOMPARE(selection(document), QStringLiteral("0+3"));

    // The click moved the focus to the Find button. F3 is pressed in the text field here, which
    // must pass it on as a command and keep its own text unchanged.
    dialog->Text1->setFocus();
    QTest::keyClick(dialog->Text1, Qt::Key_F3);
    QCOMPARE(selection(document), QStringLiteral("4+3"));
    QTest::keyClick(dialog->Text1, Qt::Key_F3);
    QCOMPARE(selection(document), QStringLiteral("8+3"));
    QCOMPARE(dialog->Text1->text(), QStringLiteral("abc"));
    QVERIFY(program.messages.isEmpty());
    QVERIFY(dialog->isVisible());
}

void tst_Search::tabEntersTheDirectionsAtTheChosenOne_data()
{
    // The value serves as a direction and as an index into optDirection, so Up must be 0 and Down
    // 1; 1 - chosen is then the other one.
    QTest::addColumn<int>("chosen");
    QTest::newRow("Up chosen") << int(Search::Up);
    QTest::newRow("Down chosen") << int(Search::Down);
}

void tst_Search::tabEntersTheDirectionsAtTheChosenOne()
{
    QFETCH(int, chosen);
    program.start();
    // Set before the dialog opens, because a new dialog takes its checked button from it. The
    // typed x enables the Find button, which would not be a tab stop otherwise.
    Search::SearchDirection = Search::Direction(chosen);
    frmFind *dialog = openFind(program.activeDocument());
    QVERIFY(dialog);
    QTest::keyClicks(dialog->Text1, QStringLiteral("x"));
    QRadioButton *chosenButton = dialog->optDirection[chosen];
    QVERIFY(chosenButton->isChecked());

    // Forward from the check box, backward from the Find button.
    dialog->chkCase->setFocus();
    QTest::keyClick(dialog->chkCase, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), chosenButton);
    QTest::keyClick(chosenButton, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog->cmdFind);
    // Backtab with Shift held is the form in which Qt reports Shift+Tab.
    QTest::keyClick(dialog->cmdFind, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), chosenButton);
    QTest::keyClick(chosenButton, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), dialog->chkCase);

    // The arrow keys choose the other direction, and Tab then enters there.
    dialog->optDirection[chosen]->setFocus();
    // Up stands to the left of Down, so Right leads away from Up and Left away from Down. Moving
    // with the arrows also checks the button reached, and that has to update the remembered
    // direction just as a click does.
    QTest::keyClick(chosenButton, chosen == 0 ? Qt::Key_Right : Qt::Key_Left);
    QRadioButton *other = dialog->optDirection[1 - chosen];
    QCOMPARE(QApplication::focusWidget(), other);
    QVERIFY(other->isChecked());
    QCOMPARE(int(Search::SearchDirection), 1 - chosen);
    dialog->chkCase->setFocus();
    QTest::keyClick(dialog->chkCase, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), other);
}

void tst_Search::hugeProposalIsAnsweredAtOnceAndSearchedWhole()
{
    // Five megabytes selected between two lines; the dialog must show and draw without laying
    // out the whole text, and Find must still search for all of it.
    program.start();
    frmNotePad *document = program.activeDocument();
    const QString line = QStringLiteral("first line\n");
    QString big;
    big.reserve(5 * 1024 * 1024);
    // Adds whole phrases until 5 * 1024 * 1024 characters are reached, so the text may be slightly
    // longer than that; the comparisons use its real size.
    while (big.size() < 5 * 1024 * 1024)
        big += QStringLiteral("all work and no play makes a dull editor ");
    setText(
        document, line + big + QStringLiteral("\nlast line"), int(line.size()), int(big.size()));

    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    // Paints immediately instead of at some later event, so the cost of drawing falls inside the
    // test.
    dialog->repaint();
    QVERIFY(dialog->cmdFind->isEnabled());
    // The field shows a shortened text while the search keeps the whole one. Search::SearchText
    // must therefore not be filled from the field as long as the user hasn't changed it, neither
    // by Find nor by Cancel.
    QVERIFY(dialog->Text1->text().size() < 10000);
    click(dialog->cmdFind);
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(Search::SearchText, big);
    QCOMPARE(document->Text1->SelStart(), int(line.size()));
    QCOMPARE(document->Text1->SelLength(), int(big.size()));

    // Cancel keeps the whole text too.
    click(dialog->cmdcancel);
    QCOMPARE(Search::SearchText, big);
}

void tst_Search::cannotFindShowsALongTextInOneShortLine_data()
{
    QTest::addColumn<QString>("searched");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short") << "absent"
                           << "Cannot find \"absent\"";
    // The prompt ends at the first line break, and the ellipsis shows that something was left out.
    QTest::newRow("two lines") << "one\ntwo"
                               << "Cannot find \"one\u2026\"";
    QTest::newRow("many lines") << QStringLiteral("row\n").repeated(3000)
                                << "Cannot find \"row\u2026\"";
    // A single line is cut after 60 characters: 5000 letters z become 60 and an ellipsis.
    QTest::newRow("a long line") << QString(5000, QLatin1Char('z'))
                                 << "Cannot find \"" + QString(60, QLatin1Char('z')) + "\u2026\"";
}

void tst_Search::cannotFindShowsALongTextInOneShortLine()
{
    QFETCH(QString, searched);
    QFETCH(QString, shown);
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, QStringLiteral("nothing to see here"), 0);
    // Sets the text directly and runs the search without a dialog. Only the message is shortened;
    // the remembered text has to stay whole, or the next F3 would look for something else.
    Search::SearchText = searched;
    program.messageAnswers << MessageBoxes::Ok;
    Search::RunSearch();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages.first().prompt, shown);
    QCOMPARE(Search::SearchText, searched);
}

void tst_Search::partsOfABigTextMissNoMatch_data()
{
    QTest::addColumn<int>("at");
    constexpr int Part = 1 << 20;
    QTest::newRow("at the start") << 0;
    // Three characters of the six-letter needle lie in the first part and three in the second. Two
    // rows down the split is uneven, with one letter before the boundary and five behind it.
    QTest::newRow("across the end of the first part") << Part - 3;
    QTest::newRow("at the start of the second part") << Part;
    QTest::newRow("across the end of the second part") << 2 * Part - 1;
    // A negative position counts from the end. The text is not built yet when the rows are made,
    // so the test adds its size; -6 makes the needle the last six characters.
    QTest::newRow("at the end") << -6;
}

// A plain search reads a big text part by part: a match that starts in one part and ends in the
// next is found in both directions, ignoring case or not, and only once.
void tst_Search::partsOfABigTextMissNoMatch()
{
    QFETCH(int, at);
    // Too big to be kept whole for the search.
    static const QString lines = [] {
        QString text;
        for (int line = 0; text.size() < 33 << 20; ++line)
            text += QString(99, QLatin1Char('a' + line % 20)) + QLatin1Char('\n');
        return text;
    }();
    // The copy is changed by the replacement below and `lines` is not. Replacing six characters by
    // six keeps the length, so `at` remains right.
    QString text = lines;
    const QString needle = QStringLiteral("Needle");
    if (at < 0)
        at += int(text.size());
    text.replace(at, needle.size(), needle);
    TextBox box;
    box.setText(text);
    box.finishLoading();
    SearchableText *searchable = SearchableText::of(&box);
    // A search that ignores case expects its needle already upper-cased; the text itself is passed
    // as it is.
    const QString upper = TextFinder::upperCased(needle);
    QCOMPARE(searchable->indexOf(needle, 0, Qt::CaseSensitive), at);
    QCOMPARE(searchable->indexOf(upper, 0, Qt::CaseInsensitive), at);
    // Starting one past the match, or one before it when going up, must find nothing. For a match
    // at 0 the upward start is -1, which also means no match.
    QCOMPARE(searchable->indexOf(needle, at + 1, Qt::CaseSensitive), -1);
    QCOMPARE(searchable->lastIndexOf(needle, text.size(), Qt::CaseSensitive), at);
    QCOMPARE(searchable->lastIndexOf(upper, text.size(), Qt::CaseInsensitive), at);
    QCOMPARE(searchable->lastIndexOf(needle, at - 1, Qt::CaseSensitive), -1);
}

void tst_Search::keptTextFollowsEveryEdit()
{
    // Edits between searches are patched into the kept text: after every kind of edit it must
    // be the box's text, upper-cased copy included.
    program.start();
    TextBox *box = program.activeDocument()->Text1;
    box->setFocus();
    QRandomGenerator random(4711);
    QString start;
    for (int i = 0; i < 3000; ++i)
        start += QStringLiteral("abc Def\u00e9\U0001F600\n").at(random.bounded(11));
    box->setText(start);
    // Fetched once, before the edits, and then used throughout: the object has to follow the box
    // by itself.
    SearchableText *kept = SearchableText::of(box);
    for (int round = 0; round < 400; ++round) {
        const int length = box->textLength();
        // The caret can stand anywhere including the very end, and up to three characters are
        // selected, so the edits insert, delete and replace, sometimes across a line break.
        box->setSelStart(random.bounded(length + 1));
        box->setSelLength(random.bounded(4));
        switch (random.bounded(7)) {
        case 0:
            QTest::keyClick(box, Qt::Key_X);
            break;
        case 1:
            QTest::keyClick(box, Qt::Key_Backspace);
            break;
        case 2:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case 3:
            box->setSelText(QStringLiteral("two\nlines"));
            break;
        case 4:
            box->undo();
            break;
        case 5:
            box->redo();
            break;
        default:
            // A long line, late: from then on the text box shows pieces.
            if (round >= 390)
                box->setSelText(QString(5000, QLatin1Char('w')));
            break;
        }
        // Comparing calls text() and upperCased(), which bring the kept text up to date. Skipping
        // each third round leaves the edits of two rounds to be taken in together.
        if (round % 3 == 0)
            continue; // several edits between two searches
        QCOMPARE(kept->text(), box->Text());
        QCOMPARE(kept->upperCased(), TextFinder::upperCased(box->Text()));
    }
}

void tst_Search::ignoringCaseAgreesWithTheUpperCasedText()
{
    // Ignoring case compares the text as its upper-cased copy would, without making the copy.
    // U+10428 upper-cases to U+10400, both halves of its pair changed; lone halves, the dotless
    // i and the long s (both upper-casing to ASCII) and letters whose upper case is another
    // length are there too.
    const QStringList alphabet {"a", "A", "b", "\u0131", "I", "i", "\u017F", "s", "S",
        QString::fromUcs4(U"\U00010428"), QString::fromUcs4(U"\U00010400"), QString(QChar(0xD801)),
        QString(QChar(0xDC28)), "\u00DF", "\u00E9", "\u00C9"};
    QRandomGenerator random(1618);
    for (int round = 0; round < 600; ++round) {
        auto randomText = [&](int pieces) {
            QString text;
            for (int i = 0; i < pieces; ++i)
                text += alphabet.at(random.bounded(int(alphabet.size())));
            return text;
        };
        const QString haystack = randomText(random.bounded(60));
        // The needle is upper-cased beforehand, as the functions that ignore case require; the
        // haystack is passed unchanged.
        const QString needle = TextFinder::upperCased(randomText(1 + random.bounded(4)));
        const QString upper = TextFinder::upperCased(haystack);
        for (qsizetype from = -2; from <= haystack.size() + 2; ++from) {
            // The expected values come from the plain finders applied to an upper-cased copy.
            // Those are checked against Qt in findersAgreeWithQt, so a failure there should be
            // looked at first.
            QCOMPARE(TextFinder::indexOfIgnoringCase(haystack, needle, from),
                TextFinder::indexOf(upper, needle, from));
            QCOMPARE(TextFinder::lastIndexOfIgnoringCase(haystack, needle, from),
                TextFinder::lastIndexOf(upper, needle, from));
        }
    }
}

// Supplies main() with the application object the widgets need and runs the tests. The moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_Search)
#include "tst_search.moc"
