#pragma once

class QAction;
class QComboBox;
class QFileDialog;
class QFileSystemModel;
class QGridLayout;
class QLineEdit;

// Qt builds some of its widgets of parts it names, or makes, in ways it does not document. The
// program reaches into a few of them; each way in is here alone, and tst_qtinternals checks every
// one against the Qt in use, so that a Qt that renamed one fails there rather than quietly losing
// what the program does with it.
namespace QtInternals {

// The combo box of name filters of Qt's own file dialog (not the system's), which Qt names
// "fileTypeCombo". Null where there is none.
QComboBox *fileTypeCombo(const QFileDialog *dialog);

// The model of the file list of Qt's own file dialog: the one QFileSystemModel Qt makes it.
// Null where there is none.
QFileSystemModel *fileSystemModel(const QFileDialog *dialog);

// The file name field of Qt's own file dialog, which Qt names "fileNameEdit": what is typed
// there is the file chosen. Null where there is none, as under the system's dialog, for which
// Qt makes no controls of its own.
QLineEdit *fileNameEdit(const QFileDialog *dialog);

// The grid Qt's own file dialog lays its controls out in (the layout of its form), below which a
// row of the program's own can go. Null where there is none.
QGridLayout *fileDialogGrid(const QFileDialog *dialog);

// The items of a QPlainTextEdit's standard context menu (createStandardContextMenu()) that the
// program does its own way, known by the object names Qt gives their actions: "edit-cut",
// "edit-delete" and "select-all".
enum class EditItem { Other, Cut, Delete, SelectAll };
EditItem editItem(const QAction *action);

} // namespace QtInternals
