#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The modeless Find dialog: one for the whole program, created on first use and unloaded when
// the user dismisses it. Its Find button runs the search step as often as the user presses it.
class frmFind : public QDialog
{
    Q_OBJECT

public:
    explicit frmFind(QWidget *parent = nullptr);

    // The one dialog, created when it is not loaded as a dialog of `owner`'s window.
    static frmFind *load(QWidget *owner);
    // The dialog while it is loaded, otherwise nullptr.
    static frmFind *loaded();

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 2> optDirection {};
    QCheckBox *chkCase = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdcancel = nullptr;

    // Puts a proposed search text into Text1, selected, so that typing replaces it. A text too
    // long to lay out at once is shown shortened there but searched whole, until the user edits
    // the box.
    void Propose(const QString &text);
    // What Find and Cancel take as the search text: the proposal while it stands, otherwise
    // Text1's text.
    QString SearchTextOfBox() const;

signals:
    // F3 pressed in the dialog.
    void FindNextKey();
    // Shift+F3 pressed in the dialog.
    void FindPreviousKey();

public slots:
    // Esc presses the Cancel button.
    void reject() override;

protected:
    // The title bar's close box unloads the dialog without Cancel's assignments.
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void setTabStops();
    void connectHandlers();

    void showChosenDirectionAsTabStop();

    void Form_Load();
    void Form_Unload();
    void Text1_Change();
    void chkCase_Click();
    void optDirection_Click(int index);
    void cmdFind_Click();
    void cmdcancel_Click();

    // The whole proposal while Text1 shows it shortened, otherwise empty.
    QString m_wholeProposal;
};
