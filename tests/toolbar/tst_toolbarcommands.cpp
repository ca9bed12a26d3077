/*
 * Drives the toolbar through synthetic mouse events and checks the effect on document windows,
 * text, clipboard and recorded file requests. Each test starts the program through the shared
 * fixture, which brings up one document, so window counts are measured from one. Answers for the
 * file dialog are queued before the click that asks for them. After each test the program is ended
 * and no top-level window may remain, so the next test starts afresh.
 */
#include "DocumentHelpers.h"
#include "ProgramFixture.h"
#include "ToolbarImages.h"

#include "app/frmMDI.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/ImageControl.h"
#include "toolbar/Toolbar.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QMdiArea>
#include <QTest>

// Each toolbar button runs its File or Edit command when clicked with real mouse events.
namespace {

void click(const QString &name)
{
    // The point is in the button's own coordinates, 8 pixels in from its left and top edges.
    QTest::mouseClick(image(name), Qt::LeftButton, {}, QPoint(8, 8));
}

} // namespace

class tst_ToolbarCommands : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void newButtonOpensAnUntitledDocument();
    void newButtonBringsTheEditButtonsBack();
    void openButtonOpensThroughTheDialog();
    void openButtonCancelledOpensNothing();
    void editButtonsActOnTheActiveDocument_data();
    void editButtonsActOnTheActiveDocument();
    void draggedOffButtonRunsNoCommand();

private:
    ProgramFixture program;
};

void tst_ToolbarCommands::cleanup()
{
    // Qt Test calls this after every test function and every data row, even a failed one, so the
    // program has to end before leftover windows are looked for.
    program.end();
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

void tst_ToolbarCommands::newButtonOpensAnUntitledDocument()
{
    frmMDI *frame = program.start();
    click("imgFileNewButton");
    QCOMPARE(frame->workspace()->subWindowList().size(), 2);
    // Polls, because activation may settle only after the click returns. The new window is
    // expected under key 2, next to the one from the start.
    QTRY_VERIFY(program.activeDocument() == DocWindows.value(2).data());
    QCOMPARE(program.activeDocument()->Caption(), QStringLiteral("Untitled:2"));
    QVERIFY(program.fileRequests.isEmpty());
}

void tst_ToolbarCommands::newButtonBringsTheEditButtonsBack()
{
    program.start();
    closeEveryDocument();
    QVERIFY(!editButtonsVisible());
    click("imgFileNewButton");
    QVERIFY(AnyDocumentOpen());
    QVERIFY(editButtonsVisible());
}

void tst_ToolbarCommands::openButtonOpensThroughTheDialog()
{
    program.start();
    closeEveryDocument();
    const QString path = program.tempPath(QStringLiteral("notes.txt"));
    writeFile(path, "toolbar text\r\n");
    // Must be queued before the click: the request is already counted when the click returns.
    program.fileAnswers << path;

    click("imgFileOpenButton");
    QCOMPARE(program.fileRequests.size(), 1);
    QVERIFY(!program.unexpectedDialog);
    frmNotePad *document = program.activeDocument();
    QVERIFY(document);
    QCOMPARE(document->Caption(), path.toUpper());
    // Compares only the beginning, so the line break that ends the file doesn't matter.
    QVERIFY(document->Text1->Text().startsWith(QStringLiteral("toolbar text")));
    QVERIFY(editButtonsVisible());
    QVERIFY(!EditButtonsHidden);
}

void tst_ToolbarCommands::openButtonCancelledOpensNothing()
{
    frmMDI *frame = program.start();
    // An empty optional plays the part of a cancelled dialog; the request is still recorded.
    program.fileAnswers << std::nullopt;
    click("imgFileOpenButton");
    QCOMPARE(program.fileRequests.size(), 1);
    QCOMPARE(frame->workspace()->subWindowList().size(), 1);
    QVERIFY(program.messages.isEmpty());
}

void tst_ToolbarCommands::editButtonsActOnTheActiveDocument_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clipboard");
    // The first five characters, "hello", are selected in "hello world" and the clipboard holds
    // "before". Cut leaves " world", Copy leaves the text alone, and Paste replaces the selection,
    // giving "before world".
    QTest::newRow("Cut") << "imgCutButton"
                         << " world"
                         << "hello";
    QTest::newRow("Copy") << "imgCopyButton"
                          << "hello world"
                          << "hello";
    QTest::newRow("Paste") << "imgPasteButton"
                           << "before world"
                           << "before";
}

void tst_ToolbarCommands::editButtonsActOnTheActiveDocument()
{
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);

    frmMDI *frame = program.start();
    // A widget reports focus only while its window is active, so this precedes setFocus and the
    // wait below.
    QApplication::setActiveWindow(frame);
    frmNotePad *document = program.activeDocument();
    document->Text1->setText(QStringLiteral("hello world"));
    document->Text1->setFocus();
    QTRY_VERIFY(document->Text1->hasFocus());
    document->Text1->setSelStart(0);
    document->Text1->setSelLength(5);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    click(button);
    QCOMPARE(document->Text1->Text(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // Clicking a button must not take the focus from the text box.
    QVERIFY(document->Text1->hasFocus());
}

void tst_ToolbarCommands::draggedOffButtonRunsNoCommand()
{
    frmMDI *frame = program.start();
    ImageControl *button = image("imgFileNewButton");
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(8, 8));
    // Releasing at x = 40, off the button, must leave the count at 1.
    QTest::mouseMove(button, QPoint(40, 8));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 8));
    QCOMPARE(frame->workspace()->subWindowList().size(), 1);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseMove(button, QPoint(40, 8));
    // Coming back before the release makes it a click again, so the count rises to 2.
    QTest::mouseMove(button, QPoint(8, 8));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(frame->workspace()->subWindowList().size(), 2);
}

QTEST_MAIN(tst_ToolbarCommands)
#include "tst_toolbarcommands.moc"
