/*
 * Finds parts of Qt's own widgets by object name, type or layout and keeps no state; a lookup that
 * matches nothing gives null or Other, which callers must allow for.
 */
#include "platform/qt/QtInternals.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLineEdit>

QComboBox *QtInternals::fileTypeCombo(const QFileDialog *dialog)
{
    return dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
}

QFileSystemModel *QtInternals::fileSystemModel(const QFileDialog *dialog)
{
    // With no name given, the type alone decides, and the search goes down through nested children
    // too.
    return dialog->findChild<QFileSystemModel *>();
}

QLineEdit *QtInternals::fileNameEdit(const QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

QGridLayout *QtInternals::fileDialogGrid(const QFileDialog *dialog)
{
    // Null both for a dialog with no layout and for a layout that is no grid.
    return qobject_cast<QGridLayout *>(dialog->layout());
}

QtInternals::EditItem QtInternals::editItem(const QAction *action)
{
    const QString name = action->objectName();
    if (name == QLatin1String("edit-cut"))
        return EditItem::Cut;
    if (name == QLatin1String("edit-delete"))
        return EditItem::Delete;
    if (name == QLatin1String("select-all"))
        return EditItem::SelectAll;
    // An action with another name or none ends here, and TextBox's context menu leaves its
    // connections as Qt made them.
    return EditItem::Other;
}
