#pragma once

#include <QBasicTimer>
#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>

class QTextBlock;
class QTextCursor;

// The multi-line text box of the document windows. Inside the program a line break is one line
// feed and positions count characters of that text; the file layer converts line breaks.
//
// It raises changed() for every change of its text, also by program, and focusReceived() when it
// gets the focus. Key sequences marked as reserved belong to the window's menus: the text box
// lets them through to the menu shortcuts instead of handling them itself.
//
// Very long lines are shown in pieces: laying out and editing a line of megabytes in one block
// is far too slow, so a line longer than MaxBlockLength is held in several blocks joined by
// display-only breaks. Those breaks are not part of the text: Text(), the selection positions
// and the clipboard never see them.
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int MaxBlockLength = 1024;
    // Texts longer than this many characters are taken in steps of about LoadStep characters.
    static constexpr qsizetype LoadInStepsAbove = 1 << 20;
    static constexpr qsizetype LoadStep = 1 << 18;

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

    // A big text given to setText() shows its beginning at once and takes in the rest from the
    // event loop. Every function of this class that reads or changes the text takes in the rest
    // first; code that reads the document itself calls finishLoading().
    bool isLoading() const;
    void finishLoading();

    // The clipboard and drag and drop see the text without display breaks.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

    // Whether some long line is shown in pieces, so document positions are not text positions.
    bool showsPieces() const { return m_hasDisplayBreaks; }

    // Whether the break before `block` is display-only (inside one long line).
    static bool startsInsideLine(const QTextBlock &block);

signals:
    void changed();
    void focusReceived();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void keepSelectionVisibleWithoutFocus();
    void insertText(QTextCursor &cursor, const QString &given);
    void removeSelected(QTextCursor &cursor);
    bool removeAcrossDisplayBreak(bool backward);
    void setTextInPieces(const QString &text);
    void takeInTheRest() const;
    void loadMore(qsizetype atLeast);
    void stopLoading();
    void markDisplayBreaks(const QList<int> &blockNumbers);

    // Position conversions between the text and the document, which counts display breaks.
    int toText(int documentPosition) const;
    int toDocument(int textPosition) const;
    // The document positions of the display breaks, in order; found again after each change.
    const QList<int> &displayBreaks() const;

    QList<QKeySequence> m_reserved;
    bool m_replacingText = false;
    bool m_hasDisplayBreaks = false;
    // The text still to take in starts at the line break at m_pendingFrom.
    QString m_pending;
    qsizetype m_pendingFrom = 0;
    QBasicTimer m_loader;
    mutable QList<int> m_displayBreaks;
    mutable bool m_displayBreaksKnown = false;
};

// The text box's characters for line and paragraph breaks, turned into line feeds.
QString withLineFeeds(QString text);
