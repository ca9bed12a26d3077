#pragma once

#include "search/Replacing.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TextBox;

// The modeless Replace dialog, of the Find dialog's family: one for the whole program, acting on
// the frame's active document, unloaded when the user dismisses it. Its result line tells what
// the last command did: a match not found, how many were replaced, a pattern that is no valid
// regular expression.
class frmReplace : public QDialog
{
    Q_OBJECT

public:
    explicit frmReplace(QWidget *parent = nullptr);

    // The one dialog, created when it is not loaded as a dialog of `owner`'s window.
    static frmReplace *load(QWidget *owner);
    // The dialog while it is loaded, otherwise nullptr.
    static frmReplace *loaded();

    QLineEdit *txtFind = nullptr;
    QLineEdit *txtReplace = nullptr;
    QCheckBox *chkCase = nullptr;
    QCheckBox *chkWord = nullptr;
    QCheckBox *chkRegex = nullptr;
    QCheckBox *chkSelection = nullptr;
    QCheckBox *chkWrap = nullptr;
    QPushButton *cmdFindNext = nullptr;
    QPushButton *cmdReplace = nullptr;
    QPushButton *cmdReplaceAll = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *lblResult = nullptr;

public slots:
    // Esc unloads the dialog, as Close does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void connectHandlers();

    void cmdFindNext_Click();
    void cmdReplace_Click();
    void cmdReplaceAll_Click();
    void txtFind_Change();
    void Form_Unload();

    // The pattern of the dialog's boxes; an invalid one is reported on the result line.
    std::optional<Replacing::Pattern> readPattern();
    // Finds and selects the next match after the selection, wrapping round when asked to.
    bool findNext(TextBox *box, const Replacing::Pattern &pattern);
    void report(const QString &text);
};
