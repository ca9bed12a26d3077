#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class frmNotePad;

// The modeless Find dialog: one for the whole program, created on first use and unloaded when
// the user dismisses it. Its Find button runs the search step as often as the user presses it.
class frmFind : public QDialog
{
    Q_OBJECT

public:
    explicit frmFind(QWidget *parent = nullptr);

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
    void repeatSearch();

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

// The Search menu commands of a document window and the Find dialog they use.
namespace FindCommands {

// Search > Find.
void ShowFind(frmNotePad *document);
// Search > Find Next (F3).
void FindNext(frmNotePad *document);
// Focus arriving in a document's text: keeps a visible Find dialog on top.
void DocumentTextFocused();

// The Find dialog while it is loaded, otherwise nullptr.
frmFind *FindDialog();

} // namespace FindCommands
