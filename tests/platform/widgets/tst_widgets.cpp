/*
 * Checks the small widget helpers: twips to pixels, swapping the menus on a window's bar, message
 * boxes, and file dialog filters. Message boxes and file dialogs are tested either through a
 * handler that answers in their place or, for message boxes, by a timer that works the real box
 * while the call blocks. The handlers outlive a single test, so each test that sets one clears it
 * again; the later message box tests need the real box.
 */
#include "QtTestInternals.h"

#include "platform/desktop/Screen.h"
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

class tst_Widgets : public QObject
{
    Q_OBJECT

private slots:
    void twipsRoundToPixels_data();
    void twipsRoundToPixels();
    void menuBarHostShowsOnlyOneSetOfMenus();
    void messageBoxShowsTheApplicationTitle();
    void messageBoxShowsMarkupAsWritten_data();
    void messageBoxShowsMarkupAsWritten();
    void messageBoxShowsItsPromptAsPlainText();
    void enterGivesTheDefaultAnswer_data();
    void enterGivesTheDefaultAnswer();
    void fileDialogFilterBecomesNameFilters();
};

void tst_Widgets::twipsRoundToPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0 << 0;
    // The expected values are the twips divided by 15: 405 / 15 = 27 and 5520 / 15 = 368.
    QTest::newRow("toolbar strip") << 405 << 27;
    QTest::newRow("frame width") << 5520 << 368;
    QTest::newRow("edit button") << 375 << 25;
    QTest::newRow("rounds half up") << 2625 << 175;
}

void tst_Widgets::twipsRoundToPixels()
{
    QFETCH(int, twips);
    QFETCH(int, pixels);
    QCOMPARE(Twips::toPixels(twips), pixels);
}

void tst_Widgets::menuBarHostShowsOnlyOneSetOfMenus()
{
    QMainWindow window;
    // Kept from before the host exists, so that the end of the test can tell whether the window
    // still has the same bar.
    QMenuBar *bar = window.menuBar();
    MenuBarHost host(&window);
    QList<QMenu *> first, second;
    Menus::addMenu(first, &window, QStringLiteral("&File"));
    QAction *find = Menus::addItem(Menus::addMenu(second, &window, QStringLiteral("&Search")),
        QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    QSignalSpy fired(find, &QAction::triggered);
    window.show();
    window.activateWindow();
    // Shortcuts only work in the active window, so without this wait F3 could be lost and the
    // first check would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    host.show(first);
    QCOMPARE(bar->actions(), QList<QAction *> {first.at(0)->menuAction()});
    // Find Next belongs to the second set, which is not on the bar yet, so its shortcut must do
    // nothing.
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(fired.size(), 0);

    host.show(second);
    QCOMPARE(bar->actions(), QList<QAction *> {second.at(0)->menuAction()});
    // The same key now fires exactly once, because showing the second set has replaced the first.
    QTest::keyClick(&window, Qt::Key_F3);
    QCOMPARE(fired.size(), 1);
    // The bar that shows the menus is never replaced.
    QCOMPARE(window.menuBar(), bar);
}

void tst_Widgets::messageBoxShowsTheApplicationTitle()
{
    QList<MessageBoxes::Request> asked;
    // The handler stands in for the box: the call returns its answer at once, and the request
    // shows what the box would have been given.
    MessageBoxes::setHandler([&asked](const MessageBoxes::Request &request) {
        asked.append(request);
        return int(MessageBoxes::No);
    });
    QCOMPARE(MessageBox(QStringLiteral("one"), 51, QStringLiteral("Frame")), int(MessageBoxes::No));
    // With only a prompt, the title falls back to MDI and the buttons to 0.
    MessageBox(QStringLiteral("two"));
    // The handler refers to the local list, so it must be gone before this function ends.
    MessageBoxes::setHandler({});
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).title, QStringLiteral("Frame"));
    QCOMPARE(asked.at(0).buttons, 51);
    QCOMPARE(asked.at(1).title, QStringLiteral("MDI"));
    QCOMPARE(asked.at(1).buttons, 0);
}

void tst_Widgets::messageBoxShowsItsPromptAsPlainText()
{
    // A prompt that holds the user's text (a searched text, a file name) is never taken for
    // rich text, whatever it looks like.
    const QString prompt = QStringLiteral("Cannot find \"<b>bold</b>\"");
    // Starts at the wrong value, so the check fails if the box is never inspected.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    // Repeats every 10 ms until the box is up; ticks that come before it do nothing. The click on
    // OK then ends the blocked MessageBox call.
    QTimer answer;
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

void tst_Widgets::enterGivesTheDefaultAnswer_data()
{
    // 0 asks for no particular default, and Enter must then answer No; passing Yes makes Enter
    // answer Yes.
    QTest::addColumn<int>("defaultAnswer");
    QTest::addColumn<int>("answer");
    QTest::newRow("the safe default of Yes/No") << 0 << int(MessageBoxes::No);
    QTest::newRow("Yes asked for") << int(MessageBoxes::Yes) << int(MessageBoxes::Yes);
}

void tst_Widgets::enterGivesTheDefaultAnswer()
{
    QFETCH(int, defaultAnswer);
    QFETCH(int, answer);
    QTimer::singleShot(0, this, [] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            // The key is sent only once the box is on screen. A failure here leaves just this
            // function, not the test slot around it.
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    QCOMPARE(MessageBox(QStringLiteral("Go on?"), MessageBoxes::YesNoExclamation, QString(),
                 defaultAnswer),
        answer);
}

void tst_Widgets::messageBoxShowsMarkupAsWritten_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("a file name with tags")
        << QStringLiteral("The text in [/TMP/<B>BOLD.TXT] has changed.\n\r"
                          "Do you want to save the changes?");
    QTest::newRow("a search text that is a tag") << QStringLiteral("Cannot find \"<div>\"");
    // Read as rich text, &amp; would show as a bare &, so the entity must survive as typed.
    QTest::newRow("an entity") << QStringLiteral("Can't open file: /tmp/&amp;.txt");
}

void tst_Widgets::messageBoxShowsMarkupAsWritten()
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
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // If the label is not found, shownText stays empty and the text comparison fails before
        // the widths are looked at.
        if (auto *label = box->findChild<QLabel *>(QtTestInternals::MessageBoxLabel)) {
            shownText = label->text();
            shownFormat = label->textFormat();
            shownWidth = label->width();
            neededWidth = 0;
            // A run of line-break characters counts as one break, so the \n\r in the first prompt
            // gives two lines, and the wider one sets the width needed.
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

void tst_Widgets::fileDialogFilterBecomesNameFilters()
{
    // The filter string alternates descriptions and patterns. Only the descriptions are kept, as
    // Qt reads the pattern from their parentheses.
    QCOMPARE(nameFiltersFrom(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*")),
        (QStringList {"Text Files (*.txt)", "All Files (*.*)"}));

    FileDialog dialog;
    dialog.FileName = QStringLiteral("keep.txt");
    // An empty answer means cancelled: the call returns false and FileName keeps its old value.
    FileDialog::setHandler([](const FileDialog::Request &) { return std::optional<QString>(); });
    QVERIFY(!dialog.ShowSave());
    QCOMPARE(dialog.FileName, QStringLiteral("keep.txt"));
    FileDialog::setHandler([](const FileDialog::Request &request) {
        // The request carries the current FileName, so keep.txt comes back as keep.txt.TXT and is
        // stored as the new FileName.
        return std::optional<QString>(request.fileName + QStringLiteral(".TXT"));
    });
    QVERIFY(dialog.ShowOpen());
    QCOMPARE(dialog.FileName, QStringLiteral("keep.txt.TXT"));
    FileDialog::setHandler({});
}

QTEST_MAIN(tst_Widgets)
#include "tst_widgets.moc"
