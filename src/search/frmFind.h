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

    // The one dialog, created when it is not loaded.
    static frmFind *load();
    // The dialog while it is loaded, otherwise nullptr.
    static frmFind *loaded();

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 2> optDirection {};
    QCheckBox *chkCase = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdcancel = nullptr;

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

    void Form_Load();
    void Form_Unload();
    void Text1_Change();
    void chkCase_Click();
    void optDirection_Click(int index);
    void cmdFind_Click();
    void cmdcancel_Click();
};
