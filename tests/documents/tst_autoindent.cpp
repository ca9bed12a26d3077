/*
 * Drives the Auto Indent option through menu actions and key presses, then compares the whole text
 * that results. A test starts the program through the shared fixture, sets a document's text and
 * caret with setText, gives it the focus and types. One table of texts covers where the caret or
 * selection may stand, and the last test restarts the program to see that the choice was kept.
 * cleanup() ends the program after each test, so every test begins with its own start().
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"

#include <QTest>

namespace {

// Turns Options > Auto Indent on or off in `document`'s menu, as the user does.
void chooseAutoIndent(frmNotePad *document, bool on)
{
    dropDown(document->mnuOptions);
    // Triggering flips the item, so it is done only when the state differs from the one wanted;
    // otherwise asking for "on" twice would turn it off.
    if (document->mnuOAutoIndent->isChecked() != on)
        document->mnuOAutoIndent->trigger();
}

// Presses Enter in the document's text and types "x" on the new line.
void enterAndType(frmNotePad *document, Qt::Key enter = Qt::Key_Return)
{
    QTest::keyClick(document->Text1, enter);
    // The x marks where the caret ended up, so a caret left before the copied indent shows in the
    // comparison too.
    QTest::keyClick(document->Text1, Qt::Key_X);
}

} // namespace

class tst_AutoIndent : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void offAtTheStart();
    void enterKeepsTheIndent_data();
    void enterKeepsTheIndent();
    void oneUndoTakesTheBreakAndItsIndent();
    void oneChoiceForEveryDocumentRemembered();

private:
    ProgramFixture program;
};

// Qt Test calls this after every test function and data row, also when a failed check has returned
// early.
void tst_AutoIndent::cleanup()
{
    program.end();
}

void tst_AutoIndent::offAtTheStart()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    dropDown(document->mnuOptions);
    QVERIFY(document->mnuOAutoIndent->isCheckable());
    QVERIFY(!document->mnuOAutoIndent->isChecked());
    setText(document, "    text", 8);
    QVERIFY(focusText(document));
    enterAndType(document);
    QCOMPARE(document->Text1->Text(), QStringLiteral("    text\nx"));
}

// Positions count characters, a tab or line break being one: in "a\n\tb\nc", 4 is just after the
// b.
void tst_AutoIndent::enterKeepsTheIndent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("spaces") << "    text" << 8 << 0 << "    text\n    x";
    QTest::newRow("tabs and spaces") << "\t \ttext" << 7 << 0 << "\t \ttext\n\t \tx";
    QTest::newRow("no indent") << "text" << 4 << 0 << "text\nx";
    QTest::newRow("inside the line") << "  ab" << 3 << 0 << "  a\n  xb";
    // Only the indent left of the caret is repeated: two spaces stay above, two are copied, and
    // the two right of the caret follow the x.
    QTest::newRow("inside the indent") << "    text" << 2 << 0 << "  \n  x  text";
    QTest::newRow("at the line's start") << "    text" << 0 << 0 << "\nx    text";
    QTest::newRow("a later line") << "a\n\tb\nc" << 4 << 0 << "a\n\tb\n\tx\nc";
    QTest::newRow("after a line of another indent")
        << "\tone\n  two" << 10 << 0 << "\tone\n  two\n  x";
    // The selection runs from 3 to 10, over "bc", the break and four spaces. The indent comes from
    // the line where it starts, so two spaces are copied, not four.
    QTest::newRow("a selection replaced") << "  abc\n    def" << 3 << 7 << "  a\n  xdef";
    // Position 4 is on the empty line itself, so the indent of the line above it must not be
    // taken.
    QTest::newRow("an empty line") << "  a\n\nb" << 4 << 0 << "  a\n\nx\nb";
    QTest::newRow("a line of spaces only") << "   " << 3 << 0 << "   \n   x";
    // A long line is shown in pieces: its indent is at the start of the first one.
    const QString longLine = "\t" + QString(3000, QLatin1Char('w'));
    QTest::newRow("a long line") << longLine << 3001 << 0 << longLine + "\n\tx";
    const QString longIndent(1500, QLatin1Char(' '));
    QTest::newRow("an indent longer than a piece")
        << longIndent + "w" << 1501 << 0 << longIndent + "w\n" + longIndent + "x";
}

void tst_AutoIndent::enterKeepsTheIndent()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, expected);

    program.start();
    frmNotePad *document = program.activeDocument();
    chooseAutoIndent(document, true);
    setText(document, text, selStart, selLength);
    QVERIFY(focusText(document));
    enterAndType(document);
    QCOMPARE(document->Text1->Text(), expected);
    // The keypad's Enter is the same key.
    setText(document, text, selStart, selLength);
    enterAndType(document, Qt::Key_Enter);
    QCOMPARE(document->Text1->Text(), expected);
}

// The break and the copied tab must form one undo step: a single Ctrl+Z removes both and puts the
// caret back at 5.
void tst_AutoIndent::oneUndoTakesTheBreakAndItsIndent()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    chooseAutoIndent(document, true);
    setText(document, "\ttext", 5);
    QVERIFY(focusText(document));
    QTest::keyClick(document->Text1, Qt::Key_Return);
    QCOMPARE(document->Text1->Text(), QStringLiteral("\ttext\n\t"));
    QTest::keyClick(document->Text1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(document->Text1->Text(), QStringLiteral("\ttext"));
    QCOMPARE(document->Text1->SelStart(), 5);
}

void tst_AutoIndent::oneChoiceForEveryDocumentRemembered()
{
    program.start();
    frmNotePad *first = program.activeDocument();
    FileCommands::NewDocument();
    frmNotePad *second = OpenDocuments().last();
    chooseAutoIndent(second, true);
    // The document open before takes it at once, and so does a new one.
    FileCommands::NewDocument();
    frmNotePad *third = OpenDocuments().last();
    for (frmNotePad *document : {first, second, third}) {
        setText(document, "  a", 3);
        QVERIFY(focusText(document));
        enterAndType(document);
        QCOMPARE(document->Text1->Text(), QStringLiteral("  a\n  x"));
        dropDown(document->mnuOptions);
        QVERIFY(document->mnuOAutoIndent->isChecked());
    }

    program.restart();
    frmNotePad *again = program.activeDocument();
    dropDown(again->mnuOptions);
    QVERIFY(again->mnuOAutoIndent->isChecked());
    chooseAutoIndent(again, false);
    setText(again, "  a", 3);
    QVERIFY(focusText(again));
    enterAndType(again);
    QCOMPARE(again->Text1->Text(), QStringLiteral("  a\nx"));

    // Off is also the state at the first start, so this shows that the remembered "on" was
    // replaced.
    program.restart();
    dropDown(program.activeDocument()->mnuOptions);
    QVERIFY(!program.activeDocument()->mnuOAutoIndent->isChecked());
}

QTEST_MAIN(tst_AutoIndent)
#include "tst_autoindent.moc"
