#pragma once

#include <QString>

// Names Qt gives parts of its own widgets without documenting them, which only the tests reach
// for (the program's own are in platform/qt/QtInternals). tst_qtinternals looks each up in the
// Qt in use, so that a Qt that renamed one fails there rather than leaving a check that finds
// nothing to check.
namespace QtTestInternals {

// The button box of Qt's own file dialog, which holds its Open or Save button.
inline const QString FileDialogButtons = QStringLiteral("buttonBox");
// The label that shows a QMessageBox's text.
inline const QString MessageBoxLabel = QStringLiteral("qt_msgbox_label");
// The button of a QMenuBar that holds the menus it has no room for.
inline const QString MenuBarExtension = QStringLiteral("qt_menubar_ext_button");

} // namespace QtTestInternals
