#pragma once

#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QStatusBar>

class Document;
class QLabel;
class QToolButton;
class TextBox;

// The frame's status bar: where the caret of the active document is, how long its selection is,
// the encoding and line breaks its file is written with, and its zoom when not 100 %. Clicking
// the encoding or the line-break field drops down the document's menu of those choices.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusBar(QWidget *parent = nullptr);

    // The frame's status bar while there is one, otherwise nullptr.
    static StatusBar *running();
    // Options > Status Bar: shows or hides the frame's bar, and remembers the choice.
    static void SetShown(bool shown);
    static bool IsShown();

    // Shows the state of `document`, whose text is in `text`; nullptr while no document is
    // active, which leaves the bar empty. `encodings` and `lineBreaks` are the document's menus of
    // those choices, or nullptr.
    void follow(
        Document *document, TextBox *text, QMenu *encodings = nullptr, QMenu *lineBreaks = nullptr);

    QLabel *lblPosition = nullptr;
    QLabel *lblSelection = nullptr;
    QLabel *lblZoom = nullptr;
    QToolButton *cmdEncoding = nullptr;
    QToolButton *cmdLineBreaks = nullptr;

private:
    void showPosition();
    void showFormat();
    void showZoom();
    void applyShown();
    void popUp(QMenu *menu, QWidget *field);

    QPointer<Document> m_document;
    QPointer<TextBox> m_text;
    QPointer<QMenu> m_encodings;
    QPointer<QMenu> m_lineBreaks;
    QList<QMetaObject::Connection> m_connections;
};
