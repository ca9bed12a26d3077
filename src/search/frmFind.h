#pragma once

#include <QDialog>
#include <QPointer>
#include <QTextCursor>

#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TextBox;

// The modeless Find dialog: one for the whole program, created on first use and unloaded when
// the user dismisses it. Its Find button runs the search step as often as the user presses it.
// As the user types, it shows the match that Find would go to; Find goes there, and Cancel or Esc
// put the selection back where it was when the typing began.
class frmFind : public QDialog
{
    Q_OBJECT

public:
    explicit frmFind(QWidget *parent = nullptr);
    ~frmFind() override;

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

    // The user has gone back to the document: a match found as they typed stays selected.
    void KeepFoundAsTyped();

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

    void findAsTyped();
    void takeBackFoundAsTyped();
    void showFoundAsTyped(bool found);

    void Form_Load();
    void Form_Unload();
    void Text1_Change();
    void chkCase_Click();
    void optDirection_Click(int index);
    void cmdFind_Click();
    void cmdcancel_Click();

    // The whole proposal while Text1 shows it shortened, otherwise empty.
    QString m_wholeProposal;

    // Finding as the user types: the text box, its selection and scroll position when the typing
    // began, and the selection found since.
    struct AsTyped
    {
        QPointer<TextBox> box;
        QTextCursor origin;
        QPoint scrolled;
        QTextCursor shown;
    };
    std::optional<AsTyped> m_asTyped;
    static void goBack(const AsTyped &asTyped);
};
