#pragma once

#include "platform/text/JoinedLines.h"
#include "platform/text/LinePieces.h"
#include "platform/text/StreamingLoader.h"

#include <QElapsedTimer>
#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlockFormat>

#include <functional>

class QTextBlock;
class QTextCursor;

// The multi-line text box of the document windows. Inside the program a line break is one line
// feed and positions count characters of that text; the file layer converts line breaks.
//
// It raises changed() for every change of its text, also by program, and focusReceived() when it
// gets the focus. Key sequences marked as reserved belong to the window's menus: the text box
// lets them through to the menu shortcuts instead of handling them itself.
//
// Very long lines are shown in pieces (see LinePieces): Text(), the selection positions and the
// clipboard never see the display-only breaks between them. The many lines of a big text share
// blocks (see JoinedLines): Text() and the clipboard see their joiners as line feeds. Edits keep
// the block marks of the lines they touch (see BlockProperties.h).
class TextBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int MaxBlockLength = LinePieces::MaxBlockLength;
    static constexpr qsizetype LoadInStepsAbove = StreamingLoader::LoadInStepsAbove;
    static constexpr qsizetype LoadStep = StreamingLoader::LoadStep;

    explicit TextBox(QWidget *parent = nullptr);

    QString Text() const;
    void setText(const QString &text);
    // The block format of a line of a text given to setText(), by line number (0 for the first
    // line): lines that share a format share one format of the document.
    using LineFormat = std::function<QTextBlockFormat(qsizetype line)>;
    // The text with its lines in their formats, also the lines that come in later.
    void setText(const QString &text, LineFormat lineFormat);
    // A big text whose beginning is there now and whose rest follows it after a line break.
    void setText(const QString &beginning, std::unique_ptr<TextRest> rest, LineFormat lineFormat);

    // The part of Text() from `start` on, at most `length` characters, without a copy of the rest.
    QString textMid(int start, int length) const;

    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    // Moves the caret and clears the selection.
    void setSelStart(int start);
    // Selects from SelStart onward, clamped to the end of the text.
    void setSelLength(int length);
    // Replaces the selection; the caret ends after the inserted text.
    void setSelText(const QString &text);
    // As QPlainTextEdit's, with the breaks of setSelText(): Qt's own would give the new lines
    // the marks of the line they are inserted in.
    void insertPlainText(const QString &text);

    int textLength() const;

    // Replaces each range of the text (start and length, in order, not overlapping) with the
    // text of the same index, as one step to undo, or as part of the step to undo before it: a
    // long edit done in several calls, between which the event loop runs, stays one step. The
    // caret stays where it was in the text around the ranges.
    struct Range
    {
        int start;
        int length;
        friend bool operator==(const Range &, const Range &) = default;
    };
    enum class UndoStep { New, JoinPrevious };
    void replaceRanges(
        const QList<Range> &ranges, const QStringList &texts, UndoStep step = UndoStep::New);

    // The text position of a position in document(), whose display breaks count, and back.
    int textPosition(int documentPosition) const { return toText(documentPosition); }
    int documentPosition(int textPosition) const { return toDocument(textPosition); }

    // With auto-indent on, Enter starts the new line with the spaces and tabs that begin the
    // line it breaks, as far as they come before the caret.
    void setAutoIndent(bool on) { m_autoIndent = on; }
    bool autoIndent() const { return m_autoIndent; }

    void setReservedShortcuts(const QList<QKeySequence> &shortcuts);

    // A big text given to setText() shows its beginning at once and takes in the rest from the
    // event loop. Every function of this class that reads or changes the text takes in the rest
    // first, and so does every key, click or drop that reaches the last line taken in so far.
    bool isLoading() const;
    void finishLoading();

    // The document with all of the text taken in: the way for code outside this class to read
    // or mark the blocks. (document() may still lack the end of a big text.)
    QTextDocument *wholeDocument();
    const QTextDocument *wholeDocument() const;

    // The clipboard and drag and drop see the text without display breaks.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

    // Whether some long line may be shown in pieces since the last setText(), so document
    // positions may not be text positions.
    bool showsPieces() const { return m_pieces.hasDisplayBreaks(); }

    // Whether the text's lines share blocks, joined by line separators in the document.
    bool joinsLines() const { return m_joiners.isOn(); }
    // The joiners in document(), by document position: each one ends a line.
    const JoinerIndex &joiners() const { return m_joiners; }

    // Room left of the text, for a margin such as line numbers.
    void setLeftMargin(int width) { setViewportMargins(width, 0, 0, 0); }

signals:
    void changed();
    void focusReceived();
    // Ctrl with the mouse wheel: a step in (positive) or out (negative) for each notch.
    void zoomRequested(int steps);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void keepSelectionVisibleWithoutFocus();
    bool handleWhileLoading(QEvent *event, const std::function<bool()> &handle);
    bool reachesLoadedEnd() const;
    void insertText(QTextCursor &cursor, const QString &given);
    void insertPieces(QTextCursor &cursor, QStringView line);
    void insertLine(QTextCursor &cursor, QStringView text);
    // The text from text position `start` to `end` of a text shown in pieces, joiners as they are.
    QString piecesText(int start, int end) const;
    QString withJoinersAsLineFeeds(QString text, int documentStart) const;
    void selectLineOnTripleClick(QPoint clicked);
    QString indentBefore(int documentPosition) const;
    void removeSelected(QTextCursor &cursor);
    bool removeAcrossDisplayBreak(bool backward);
    void keepPairsWhole(QTextCursor &cursor) const;
    QChar characterAtText(int textPosition) const;
    void showText(
        const QString &shown, bool joins, LineFormat lineFormat, std::unique_ptr<TextRest> rest);
    void setTextInPieces(const QString &text);
    void takeIn(QStringView lines);
    void takeInFormatted(QTextCursor &cursor, QStringView lines);
    void setJoinedText(QStringView lines);
    void takeInJoined(QTextCursor &cursor, QStringView lines);
    void formatLinesFrom(QTextBlock block);
    // Reading functions take in the rest first: that changes what the document holds so far,
    // not the text this box holds.
    void finishLoadingBeforeReading() const { m_loader->finish(); }

    // Position conversions between the text and the document, which counts display breaks.
    int toText(int documentPosition) const { return m_pieces.toText(documentPosition); }
    int toDocument(int textPosition) const { return m_pieces.toDocument(textPosition); }

    QList<QKeySequence> m_reserved;
    bool m_replacingText = false;
    bool m_autoIndent = false;
    int m_zoomWheel = 0; // the wheel's turn with Ctrl not yet a whole notch
    // Counts the user's edits, so an input event can tell whether it changed the text.
    quint64 m_edits = 0;
    // Since the last double click, which a third click makes a triple click.
    QElapsedTimer m_sinceDoubleClick;
    // The formats of the lines still to come in, and the number of the next one.
    LineFormat m_lineFormat;
    qsizetype m_nextLine = 0;
    PieceIndex m_pieces;
    JoinerIndex m_joiners;
    StreamingLoader *m_loader;
};

// The paragraph separators by which the document's text shows its block breaks (toRawText(),
// selectedText()), turned into line feeds.
QString withLineFeeds(QString text);
