/*
 * Drives the Find dialog of a running program with simulated keys and checks two things: what the
 * document selects while a search text is being typed, and which matches its text box marks. A
 * test starts the program through the shared fixture, fills the active document with setText,
 * opens the dialog, types, and compares the outcome with positions worked out by hand. Search
 * holds static state such as SearchText, so some tests set it directly and then call
 * MatchHighlights::Refresh to have the marks follow. Marks are read through marked(), which lets
 * the event loop run first.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "search/FindCommands.h"
#include "search/MatchHighlights.h"
#include "search/Search.h"
#include "search/frmFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace {

using Ranges = QList<TextBox::Range>;

// Writes the selection as start, plus sign and length, so one comparison covers both and a data
// row can list the states as plain strings. A caret at 4 with nothing selected reads "4+0".
QString selection(const frmNotePad *document)
{
    return QStringLiteral("%1+%2")
        .arg(document->Text1->SelStart())
        .arg(document->Text1->SelLength());
}

// Search > Find from the document's menu; the dialog it shows, once it is active.
frmFind *openFind(frmNotePad *document)
{
    document->mnuSFind->trigger();
    frmFind *dialog = FindCommands::FindDialog();
    // Keys sent before the dialog is the active window could miss it, so the wait comes first.
    // Null comes back both when no dialog was opened and when it did not become active in time;
    // callers stop on it with QVERIFY.
    if (dialog && !QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
        return nullptr;
    return dialog;
}

// Types one character after another into the dialog's box, as the user does.
void typeInto(frmFind *dialog, const QString &text)
{
    dialog->Text1->setFocus();
    // The cast keeps one byte of the character, so the text passed in has to be plain ASCII.
    for (const QChar c : text)
        QTest::keyClick(dialog->Text1, char(c.unicode()));
}

// The object that keeps the marks is a child QObject of the text box, which is how a test gets
// hold of it without the program exposing it.
MatchHighlights *highlightsOf(const frmNotePad *document)
{
    return document->Text1->findChild<MatchHighlights *>();
}

// The matches marked in the document once the marks have caught up.
Ranges marked(const frmNotePad *document)
{
    // The marks may lag behind an edit, a scroll or a change of search text. Waiting lets timers
    // that are due fire, and processEvents delivers what is still queued, so the list read next
    // belongs to the present state.
    QTest::qWait(1);
    QCoreApplication::processEvents();
    return highlightsOf(document)->marked();
}

// The marks the text box paints, as text positions.
Ranges painted(const frmNotePad *document)
{
    Ranges ranges;
    const QList<QTextEdit::ExtraSelection> marks = document->Text1->extraSelections();
    for (const QTextEdit::ExtraSelection &mark : marks) {
        // Both ends are converted on their own, so the length is a distance in the text and not in
        // the cursor's positions, which may differ where the box lays a line out in pieces.
        const int start = document->Text1->textPosition(mark.cursor.selectionStart());
        const int end = document->Text1->textPosition(mark.cursor.selectionEnd());
        ranges.append({start, end - start});
    }
    return ranges;
}

// Every line gets its break, the last one too, so the text ends with an empty line. With "some
// words" a line takes 11 characters, and 2000 of them take 22000.
QString linesOf(int count, const QString &line)
{
    return QString(line + QLatin1Char('\n')).repeated(count);
}

} // namespace

// Tests of finding while typing and of the marks. None relies on an earlier one: each starts the
// program itself, and cleanup ends it after every test function and data row.
class tst_FindAsYouType : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void typingSelectsWhatFindWouldFind_data();
    void typingSelectsWhatFindWouldFind();
    void findGoesOnFromTheMatchTyped();
    void escAndCancelPutTheSelectionBack_data();
    void escAndCancelPutTheSelectionBack();
    void aTextNotFoundTurnsTheBoxRed();
    void aProposalIsNotSearchedAsTyped();
    void goingBackToTheDocumentKeepsTheMatch();

    void everyMatchOnTheScreenIsMarked_data();
    void everyMatchOnTheScreenIsMarked();
    void onlyTheLinesShownAreMarked();
    void marksFollowEditsAndTheCase();
    void theTextTypedIsMarkedUntilTheDialogCloses();
    void theNextRunMarksNothingTyped();

private:
    // One fixture serves all tests in turn, so the messages it records and the answers queued in
    // it have to be emptied between them.
    ProgramFixture program;
};

// Several tests finish with the Find dialog still open. Ending the program comes first, and the
// check after it proves that the dialog went with it. The records are emptied last so that the
// next row counts its messages from none.
void tst_FindAsYouType::cleanup()
{
    program.end();
    QVERIFY(!FindCommands::FindDialog());
    program.messages.clear();
    program.messageAnswers.clear();
    program.unexpectedDialog = false;
}

void tst_FindAsYouType::typingSelectsWhatFindWouldFind_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("typed");
    // The selection after each character typed.
    QTest::addColumn<QStringList>("selections");

    // The search starts at caret 1, past the "a" at 0, so the first letter already lands on 4. The
    // longer texts still match there: "ab" is 4+2 and "abd" is 4+3.
    QTest::newRow("down from the caret")
        << "abc abd abe" << 1 << false << false << "abd" << QStringList {"4+1", "4+2", "4+3"};
    // "a" and "ab" are found at 0, but "abx" is nowhere. The selection then collapses to the caret
    // the typing began with and does not stay on the last partial match.
    QTest::newRow("not found goes back to the caret")
        << "abc abd" << 0 << false << false << "abx" << QStringList {"0+1", "0+2", "0+0"};
    // An upward search from caret 8 starts at 8 - 2 = 6, where the last "ab" begins.
    QTest::newRow("up from the caret")
        << "ab ab ab" << 8 << true << false << "ab" << QStringList {"6+1", "6+2"};
    // The "c" at 3 stands directly before the caret. Starting at 4 - 2 = 2 the search passes it by
    // and reaches the one at 0.
    QTest::newRow("up skips the character before the caret")
        << "cabc" << 4 << true << false << "c" << QStringList {"0+1"};
    QTest::newRow("case ignored") << "x ABC" << 0 << false << false << "abc"
                                  << QStringList {"2+1", "2+2", "2+3"};
    // The lower-case "abc" at 0 must be passed over from the first letter on, so "A" is already
    // found at 4.
    QTest::newRow("case matched") << "abc ABC" << 0 << false << true << "AB"
                                  << QStringList {"4+1", "4+2"};
}

void tst_FindAsYouType::typingSelectsWhatFindWouldFind()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(bool, up);
    QFETCH(bool, matchCase);
    QFETCH(QString, typed);
    QFETCH(QStringList, selections);

    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, text, caret);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    if (up)
        dialog->optDirection[0]->click();
    if (matchCase)
        dialog->chkCase->click();
    // One character goes in at a time so that the selection is checked in between. A row therefore
    // needs as many selections as it has characters typed.
    for (int i = 0; i < typed.size(); ++i) {
        typeInto(dialog, typed.mid(i, 1));
        QCOMPARE(selection(document), selections.at(i));
    }
    // Typing searched nothing the search state keeps.
    QVERIFY(Search::SearchFromCaret);
    QVERIFY(Search::SearchText.isEmpty());
    QVERIFY(program.messages.isEmpty());

    // Find goes to the match shown, or tells that there is none and leaves the caret.
    const bool found = selections.last() != QStringLiteral("%1+0").arg(caret);
    // The answer has to be queued before Return is pressed, because the message comes up while
    // that key is being handled.
    if (!found)
        program.messageAnswers << MessageBoxes::Ok;
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QCOMPARE(selection(document), selections.last());
    QCOMPARE(program.messages.size(), found ? 0 : 1);
    // Pressing Return is what stores the text, and it does so even when the search fails.
    QCOMPARE(Search::SearchText, typed);
}

void tst_FindAsYouType::findGoesOnFromTheMatchTyped()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    // "abc" begins at 0, 4 and 8, and just the last one goes on to "abcd".
    setText(document, "abc abc abcd", 0);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    typeInto(dialog, "abc");
    QCOMPARE(selection(document), QStringLiteral("0+3"));
    // The match shown by typing counts as the first result, so this Return stays on 0 and the
    // second one moves on to 4.
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QCOMPARE(selection(document), QStringLiteral("0+3"));
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QCOMPARE(selection(document), QStringLiteral("4+3"));
    // Typing on after a Find goes on as Find would, from the match it selected.
    typeInto(dialog, "d");
    // The selected "abc" at 4 is followed by a space, so with "abcd" in the box the search runs on
    // to 8.
    QCOMPARE(selection(document), QStringLiteral("8+4"));
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QCOMPARE(selection(document), QStringLiteral("8+4"));
    QCOMPARE(Search::LastMatchStart, 8);
}

void tst_FindAsYouType::escAndCancelPutTheSelectionBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("title bar close") << "close";
}

void tst_FindAsYouType::escAndCancelPutTheSelectionBack()
{
    QFETCH(QString, how);
    program.start();
    frmNotePad *document = program.activeDocument();
    // The caret near the top of a long text, the selection made backwards.
    setText(document, linesOf(2000, "some words") + "needle", 0);
    // The anchor goes to 15 and the caret back to 12. Start and length alone would read 12+3 for
    // either direction, which is why the checks at the end compare anchor and position.
    QTextCursor cursor = document->Text1->textCursor();
    cursor.setPosition(15);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    document->Text1->setTextCursor(cursor);
    // Read before the dialog opens, since typing scrolls the document to the match.
    const int scrolled = document->Text1->verticalScrollBar()->value();
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    typeInto(dialog, "needle");
    // The needle follows 2000 lines of 11 characters, so it starts at 22000, far below the lines
    // first shown.
    QCOMPARE(selection(document), QStringLiteral("22000+6"));
    // Without this the later check of the scroll position would pass even if nothing had ever
    // moved.
    QVERIFY(document->Text1->verticalScrollBar()->value() > scrolled);

    if (how == "esc")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how == "cancel")
        QTest::mouseClick(dialog->cmdcancel, Qt::LeftButton);
    else
        dialog->close();
    // The dialog may go only once further events have run, so its absence is waited for.
    QTRY_VERIFY(!FindCommands::FindDialog());
    QCOMPARE(document->Text1->textCursor().anchor(), 15);
    QCOMPARE(document->Text1->textCursor().position(), 12);
    QCOMPARE(document->Text1->verticalScrollBar()->value(), scrolled);
    // Esc and Cancel keep the text for F3, the close box does not.
    QCOMPARE(Search::SearchText, how == "close" ? QString() : QStringLiteral("needle"));
}

void tst_FindAsYouType::aTextNotFoundTurnsTheBoxRed()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, "abc", 0);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    // The normal colour is read from the box before anything is typed, which keeps the test
    // independent of the palette in use.
    const QColor normal = dialog->Text1->palette().color(QPalette::Base);
    typeInto(dialog, "ab");
    QCOMPARE(dialog->Text1->palette().color(QPalette::Base), normal);
    typeInto(dialog, "x");
    const QColor red = dialog->Text1->palette().color(QPalette::Base);
    QVERIFY(red != normal);
    // Accepts any shade in which red is the strongest part; no exact colour is demanded.
    QVERIFY(red.red() > red.green() && red.red() > red.blue());
    // The state is given in words as well, for those who cannot see the colour.
    QCOMPARE(dialog->Text1->accessibleDescription(), QStringLiteral("Not found"));
    // Backspace leaves "ab", which is in the text again, so both the colour and the description
    // must go back.
    QTest::keyClick(dialog->Text1, Qt::Key_Backspace);
    QCOMPARE(dialog->Text1->palette().color(QPalette::Base), normal);
    QCOMPARE(dialog->Text1->accessibleDescription(), QString());
}

void tst_FindAsYouType::aProposalIsNotSearchedAsTyped()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    // Selects the last "foo", 3 characters from 8. The dialog proposes it, and a search run at
    // once from elsewhere could have jumped to the one at 0.
    setText(document, "foo bar foo", 8, 3);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    QCOMPARE(dialog->Text1->text(), QStringLiteral("foo"));
    // The selection proposed stays where it is, and the first Find starts at the caret.
    QCOMPARE(selection(document), QStringLiteral("8+3"));
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QCOMPARE(selection(document), QStringLiteral("8+3"));
}

void tst_FindAsYouType::goingBackToTheDocumentKeepsTheMatch()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, "one two", 0);
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    typeInto(dialog, "two");
    QCOMPARE(selection(document), QStringLiteral("4+3"));
    // Giving the focus back to the document accepts the match. Esc afterwards must leave 4+3
    // alone, where without this step it would put back the caret at 0.
    QVERIFY(focusText(document));
    dialog->activateWindow();
    // The Esc below is meant for the dialog, so it has to be the active window again first.
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!FindCommands::FindDialog());
    QCOMPARE(selection(document), QStringLiteral("4+3"));
}

void tst_FindAsYouType::everyMatchOnTheScreenIsMarked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<Ranges>("expected");

    // The "ab" inside "xab" counts too, since no whole-word rule applies here.
    QTest::newRow("each one") << "ab xab ab"
                              << "ab" << false << Ranges {{0, 2}, {4, 2}, {7, 2}};
    // After a match at 0 the next is looked for at 1, not at 2, so four letters hold three
    // matches.
    QTest::newRow("overlapping, as Find Next stops")
        << "aaaa"
        << "aa" << false << Ranges {{0, 2}, {1, 2}, {2, 2}};
    QTest::newRow("case ignored") << "Ab aB"
                                  << "ab" << false << Ranges {{0, 2}, {3, 2}};
    QTest::newRow("case matched") << "Ab ab"
                                  << "ab" << true << Ranges {{3, 2}};
    // A line break counts as one character, which makes the match 3 long and puts the second at 4.
    QTest::newRow("across lines") << "a\nb a\nb"
                                  << "a\nb" << false << Ranges {{0, 3}, {4, 3}};
    // The needle starts 2 characters before the limit of one block, so "ne" ends one piece and
    // "edle" begins the next.
    const QString longA(TextBox::MaxBlockLength - 2, QLatin1Char('a'));
    QTest::newRow("across a piece of a long line")
        << longA + "needle"
        << "needle" << false << Ranges {{int(longA.size()), 6}};
}

void tst_FindAsYouType::everyMatchOnTheScreenIsMarked()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(Ranges, expected);

    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, text, 0);
    // Nothing has been searched yet, so the document must start without marks.
    QCOMPARE(marked(document), Ranges {});
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    if (matchCase)
        dialog->chkCase->click();
    // One real key press makes the dialog react to typing. The whole needle is then set directly,
    // because a break as in "a\nb" cannot be typed into a one-line box.
    typeInto(dialog, needle.left(1));
    dialog->Text1->setText(needle);
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    QCOMPARE(marked(document), expected);
    QCOMPARE(painted(document), expected);
    // The marks are the selection's colour, faded, so the match selected stands out.
    const QColor mark = document->Text1->extraSelections().first().format.background().color();
    const QPalette colours = document->Text1->palette();
    QVERIFY(mark != colours.color(QPalette::Base));
    QVERIFY(mark != colours.color(QPalette::Highlight));
}

void tst_FindAsYouType::onlyTheLinesShownAreMarked()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    const int lines = 200000;
    setText(document, linesOf(lines, "word"), 0);
    // Setting the text here bypasses the dialog, so the marks have to be told through Refresh.
    Search::SearchText = "word";
    MatchHighlights::Refresh();
    const Ranges top = marked(document);
    // One line holds one match, so the number of marks can be held against the lines that fit in
    // the view. The 70 allowed beyond that is far below the 200000 matches in the text.
    const int shownLines
        = document->Text1->viewport()->height() / document->Text1->fontMetrics().lineSpacing();
    QVERIFY(!top.isEmpty());
    QVERIFY(top.size() <= shownLines + 70);
    QCOMPARE(top.first().start, 0);
    // Ctrl+End: the marks follow to the lines shown there.
    QVERIFY(focusText(document));
    QTest::keyClick(document->Text1, Qt::Key_End, Qt::ControlModifier);
    const Ranges bottom = marked(document);
    QVERIFY(!bottom.isEmpty());
    QVERIFY(bottom.size() <= shownLines + 70);
    // A line takes 5 characters with its break, so the last word starts at 199999 * 5 = 999995.
    QCOMPARE(bottom.last().start, (lines - 1) * 5);
    QCOMPARE(painted(document), bottom);
}

void tst_FindAsYouType::marksFollowEditsAndTheCase()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, "Cat cat", 7);
    Search::SearchText = "cat";
    MatchHighlights::Refresh();
    QCOMPARE(marked(document), (Ranges {{0, 3}, {4, 3}}));
    QVERIFY(focusText(document));
    // Typed at the end, position 7, the new word starts at 8 and is matched because case is
    // ignored.
    QTest::keyClicks(document->Text1, " CAT");
    QCOMPARE(marked(document), (Ranges {{0, 3}, {4, 3}, {8, 3}}));
    QTest::keyClick(document->Text1, Qt::Key_Home);
    // Removing the "C" leaves "at cat CAT": the first match is gone and the other two move one
    // place down, to 3 and 7.
    QTest::keyClick(document->Text1, Qt::Key_Delete);
    QCOMPARE(marked(document), (Ranges {{3, 3}, {7, 3}}));
    // Match Case in the Find dialog marks only what it would find.
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    dialog->chkCase->click();
    QCOMPARE(marked(document), (Ranges {{3, 3}}));
}

void tst_FindAsYouType::theTextTypedIsMarkedUntilTheDialogCloses()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    setText(document, "one two one two", 0);
    Search::SearchText = "one";
    MatchHighlights::Refresh();
    QCOMPARE(marked(document), (Ranges {{0, 3}, {8, 3}}));
    frmFind *dialog = openFind(document);
    QVERIFY(dialog);
    QCOMPARE(dialog->Text1->text(), QStringLiteral("one"));
    // The proposed "one" is selected in the box, so a single Backspace empties it before "tw" is
    // typed.
    QTest::keyClick(dialog->Text1, Qt::Key_Backspace);
    typeInto(dialog, "tw");
    // Marks follow the box and not SearchText, which still holds "one" at this point.
    QCOMPARE(marked(document), (Ranges {{4, 2}, {12, 2}}));
    // Closed through its title bar, the last search is what is marked again.
    dialog->close();
    QTRY_VERIFY(!FindCommands::FindDialog());
    QCOMPARE(marked(document), (Ranges {{0, 3}, {8, 3}}));
}

// The active document is asked for again at each use, since the window of the first run does not
// carry over into the second.
void tst_FindAsYouType::theNextRunMarksNothingTyped()
{
    program.start();
    setText(program.activeDocument(), "ab", 0);
    frmFind *dialog = openFind(program.activeDocument());
    QVERIFY(dialog);
    typeInto(dialog, "ab");
    QCOMPARE(marked(program.activeDocument()), (Ranges {{0, 2}}));
    // The program ends with the dialog open; the next run has searched nothing yet.
    program.restart();
    setText(program.activeDocument(), "ab", 0);
    QCOMPARE(marked(program.activeDocument()), Ranges {});
}

// The test class is declared in a source file, so the code moc generates for its Q_OBJECT has to
// be included here as well.
QTEST_MAIN(tst_FindAsYouType)
#include "tst_findasyoutype.moc"
