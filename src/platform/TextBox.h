#pragma once

#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>

// The multi-line text box of the document windows. Inside the program a line break is one line
// feed and positions count characters of that text; the file layer converts line breaks.
//
// It raises changed() for every change of its text, also by program, and focusReceived() when it
// gets the focus. Key sequences marked as reserved belong to the window's menus: the text box
// lets them through to the menu shortcuts instead of handling them itself.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

    QString Text() const;
    void setText(const QString &text);

    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    // Moves the caret and clears the selection.
    void setSelStart(int start);
    // Selects from SelStart onward, clamped to the end of the text.
    void setSelLength(int length);
    // Replaces the selection; the caret ends after the inserted text.
    void setSelText(const QString &text);

    int textLength() const;

    void setReservedShortcuts(const QList<QKeySequence> &shortcuts);

signals:
    void changed();
    void focusReceived();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void keepSelectionVisibleWithoutFocus();

    QList<QKeySequence> m_reserved;
    bool m_replacingText = false;
};

// The text box's characters for line and paragraph breaks, turned into line feeds.
QString withLineFeeds(QString text);
