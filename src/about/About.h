#pragma once

#include <QWidget>

class ClickLabel;
class PictureBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About box: the product's name and version, the maker's details, and a link that starts
// the web browser on the maker's web site. One box at a time, shown modeless; dismissing it
// unloads it, so edits to its text are not kept.
class About : public QWidget
{
    Q_OBJECT

public:
    // Help > About of the frame and the document windows: loads the box if it is not loaded,
    // then shows it.
    static void ShowAbout();

    // The loaded box, or nullptr.
    static About *instance();

    // The maker's web site, which the browser is started on.
    static const QString WebAddress;

    QLabel *Label5 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QLabel *Label1 = nullptr;
    ClickLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label3 = nullptr;
    PictureBox *Picture1 = nullptr;
    QPushButton *Command1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit About(QWidget *parent = nullptr);

    void createControls();
    QLabel *addLabel(QLabel *label, const QRect &design, const QFont &font);

    void Command1_Click();
    void Label2_Click();
    void Picture1_Click();
    void StartBrowser();
};
