// The parts of Qt's own widgets the program and its tests reach by names Qt does not document,
// looked up in the Qt in use: a Qt that renamed one fails here.
#include "QtTestInternals.h"

#include "platform/qt/QtInternals.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using QtInternals::EditItem;

Q_DECLARE_METATYPE(QtInternals::EditItem)

class tst_QtInternals : public QObject
{
    Q_OBJECT

private slots:
    void fileDialogPartsAreFound();
    void contextMenuItemsAreFound();
    void contextMenuItemsAreWhatTheirNamesSay_data();
    void contextMenuItemsAreWhatTheirNamesSay();
    void partsTheTestsReachForAreFound();
};

// The filter list is the one the dialog's filters are chosen in, and the model the one that
// filters the file list by them.
void tst_QtInternals::fileDialogPartsAreFound()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
    dialog.setDirectory(folder.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QComboBox *types = QtInternals::fileTypeCombo(&dialog);
    QVERIFY2(types, "no \"fileTypeCombo\" in Qt's file dialog");
    QCOMPARE(types->count(), 2);
    QFileSystemModel *model = QtInternals::fileSystemModel(&dialog);
    QVERIFY2(model, "no file system model in Qt's file dialog");
    QCOMPARE(model->nameFilters(), QStringList {QStringLiteral("*.txt")});
    // As a user chooses the other filter.
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("All Files (*)"));
    QCOMPARE(model->nameFilters(), QStringList {QStringLiteral("*")});
    QCOMPARE(QDir(model->rootPath()), QDir(folder.path()));

    // What is typed in the name field is the file chosen; the grid holds the dialog's controls.
    QLineEdit *fileName = QtInternals::fileNameEdit(&dialog);
    QVERIFY2(fileName, "no \"fileNameEdit\" in Qt's file dialog");
    QTest::keyClicks(fileName, QStringLiteral("notes.txt"));
    QCOMPARE(QFileInfo(dialog.selectedFiles().value(0)).fileName(), QStringLiteral("notes.txt"));
    QGridLayout *grid = QtInternals::fileDialogGrid(&dialog);
    QVERIFY2(grid, "Qt's file dialog is not laid out in a grid");
    QVERIFY(grid->indexOf(fileName) >= 0);
    QVERIFY(grid->indexOf(types) >= 0);
}

// Each item the program does its own way is in the menu, once.
void tst_QtInternals::contextMenuItemsAreFound()
{
    QPlainTextEdit edit(QStringLiteral("one two"));
    edit.selectAll();
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QList<EditItem> found;
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        if (const EditItem item = QtInternals::editItem(action); item != EditItem::Other)
            found << item;
    }
    std::sort(found.begin(), found.end());
    QCOMPARE(found, (QList<EditItem> {EditItem::Cut, EditItem::Delete, EditItem::SelectAll}));
}

void tst_QtInternals::contextMenuItemsAreWhatTheirNamesSay_data()
{
    QTest::addColumn<EditItem>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("Cut") << EditItem::Cut << " two"
                         << ""
                         << "one";
    QTest::newRow("Delete") << EditItem::Delete << " two"
                            << ""
                            << "before";
    QTest::newRow("Select All") << EditItem::SelectAll << "one two"
                                << "one two"
                                << "before";
}

// The item known by its name does what the program takes it for, on "one" selected.
void tst_QtInternals::contextMenuItemsAreWhatTheirNamesSay()
{
    QFETCH(EditItem, item);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, clipboard);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QPlainTextEdit edit(QStringLiteral("one two"));
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QAction *named = nullptr;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (QtInternals::editItem(action) == item)
            named = action;
    }
    QVERIFY(named);
    QVERIFY(named->isEnabled());
    named->trigger();
    QCOMPARE(edit.toPlainText(), text);
    QCOMPARE(edit.textCursor().selectedText(), selected);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void tst_QtInternals::partsTheTestsReachForAreFound()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QtTestInternals::FileDialogButtons);
    QVERIFY2(buttons, "no button box in Qt's file dialog");
    QVERIFY(buttons->button(QDialogButtonBox::Open));

    QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("The text"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *label = box.findChild<QLabel *>(QtTestInternals::MessageBoxLabel);
    QVERIFY2(label, "no text label in Qt's message box");
    QCOMPARE(label->text(), QStringLiteral("The text"));

    // More menus than the bar has room for.
    QMainWindow window;
    for (int i = 1; i <= 12; ++i)
        window.menuBar()->addMenu(QStringLiteral("Menu %1").arg(i));
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *extension = window.menuBar()->findChild<QToolButton *>(QtTestInternals::MenuBarExtension);
    QVERIFY2(extension, "no button for the menus past the end of Qt's menu bar");
    QTRY_VERIFY(extension->isVisible());
}

QTEST_MAIN(tst_QtInternals)
#include "tst_qtinternals.moc"
