#include "platform/TextBox.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimerEvent>

#include <algorithm>
#include <memory>

namespace {

// Marks a block whose preceding break is display-only. A block format survives undo and redo,
// unlike a block's user state.
constexpr int DisplayBreakProperty = QTextFormat::UserProperty + 1;

QTextBlockFormat displayBreakFormat()
{
    QTextBlockFormat format;
    format.setProperty(DisplayBreakProperty, true);
    return format;
}

// Where to cut a long line after `from`: after a space in the second half of the piece when
// there is one, never inside a surrogate pair.
qsizetype pieceEnd(QStringView line, qsizetype from)
{
    qsizetype end = from + TextBox::MaxBlockLength;
    if (end >= line.size())
        return line.size();
    const qsizetype half = TextBox::MaxBlockLength / 2;
    const qsizetype space = line.mid(from + half, end - from - half).lastIndexOf(QLatin1Char(' '));
    if (space >= 0)
        return from + half + space + 1;
    if (line.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

bool hasLongLine(QStringView text)
{
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        if (end - from > TextBox::MaxBlockLength)
            return true;
        from = end + 1;
    }
    return false;
}

} // namespace

TextBox::TextBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    keepSelectionVisibleWithoutFocus();
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        m_displayBreaksKnown = false;
        if ((removed != 0 || added != 0) && !m_replacingText)
            emit changed();
    });
}

bool TextBox::startsInsideLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(DisplayBreakProperty);
}

QString TextBox::Text() const
{
    takeInTheRest();
    if (!m_hasDisplayBreaks)
        return withLineFeeds(document()->toRawText());
    QString text;
    text.reserve(document()->characterCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin() && !startsInsideLine(block))
            text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}

void TextBox::setText(const QString &text)
{
    stopLoading();
    // Replacing the whole text is one change, however many steps the document takes for it.
    m_replacingText = true;
    m_hasDisplayBreaks = false;
    // A big text shows its beginning at once and takes in the rest from the event loop.
    const qsizetype firstCut
        = text.size() > LoadInStepsAbove ? text.indexOf(QLatin1Char('\n'), LoadStep) : -1;
    const QString shown = firstCut < 0 ? text : text.left(firstCut);
    if (hasLongLine(shown))
        setTextInPieces(shown);
    else
        setPlainText(shown);
    if (firstCut >= 0) {
        m_pending = text;
        m_pendingFrom = firstCut;
        document()->setUndoRedoEnabled(false);
        m_loader.start(0, this);
    }
    m_replacingText = false;
    emit changed();
}

bool TextBox::isLoading() const
{
    return !m_pending.isEmpty();
}

void TextBox::takeInTheRest() const
{
    // Taking in the rest changes what the document holds so far, not the text this box holds.
    const_cast<TextBox *>(this)->finishLoading();
}

void TextBox::finishLoading()
{
    if (isLoading())
        loadMore(m_pending.size());
}

void TextBox::loadMore(qsizetype atLeast)
{
    // The pending text continues at a line break of its own, which ends the shown text.
    qsizetype end = qMin(m_pendingFrom + atLeast, m_pending.size());
    if (end < m_pending.size()) {
        end = m_pending.indexOf(QLatin1Char('\n'), end);
        if (end < 0)
            end = m_pending.size();
    }
    const QString lines = m_pending.sliced(m_pendingFrom + 1, end - m_pendingFrom - 1);
    m_replacingText = true;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    cursor.insertBlock(QTextBlockFormat());
    if (hasLongLine(lines))
        insertText(cursor, lines);
    else
        cursor.insertText(lines);
    cursor.endEditBlock();
    m_replacingText = false;
    m_pendingFrom = end;
    if (m_pendingFrom >= m_pending.size())
        stopLoading();
}

void TextBox::stopLoading()
{
    if (!isLoading())
        return;
    m_loader.stop();
    m_pending.clear();
    m_pendingFrom = 0;
    // Undo starts from the whole text: the steps that took it in are no edits of the user's.
    document()->setUndoRedoEnabled(true);
}

void TextBox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_loader.timerId()) {
        // Steps for a few tens of milliseconds at a time: short enough that the window answers
        // the user, long enough that drawing between them costs little.
        QElapsedTimer busy;
        busy.start();
        do
            loadMore(LoadStep);
        while (isLoading() && busy.elapsed() < 30);
    } else
        QPlainTextEdit::timerEvent(event);
}

void TextBox::setTextInPieces(const QString &text)
{
    // Long lines are cut into pieces; the block numbers of the pieces after the first are kept
    // so their breaks can be marked display-only.
    QString shown;
    shown.reserve(text.size() + text.size() / (MaxBlockLength / 2) + 1);
    QList<int> pieces;
    int blockNumber = 0;
    bool firstLine = true;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (!firstLine) {
            shown += QLatin1Char('\n');
            ++blockNumber;
        }
        firstLine = false;
        for (qsizetype from = 0;;) {
            const qsizetype end = pieceEnd(line, from);
            shown += line.mid(from, end - from);
            if (end >= line.size())
                break;
            shown += QLatin1Char('\n');
            pieces << ++blockNumber;
            from = end;
        }
    }
    setPlainText(shown);
    markDisplayBreaks(pieces);
}

void TextBox::markDisplayBreaks(const QList<int> &blockNumbers)
{
    if (blockNumbers.isEmpty())
        return;
    m_hasDisplayBreaks = true;
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextBlock block = document()->begin();
    int number = 0;
    for (int wanted : blockNumbers) {
        while (number < wanted) {
            block = block.next();
            ++number;
        }
        QTextCursor(block).setBlockFormat(displayBreakFormat());
    }
    document()->setUndoRedoEnabled(undo);
}

const QList<int> &TextBox::displayBreaks() const
{
    if (!m_displayBreaksKnown) {
        m_displayBreaks.clear();
        for (QTextBlock block = document()->begin().next(); block.isValid(); block = block.next()) {
            if (startsInsideLine(block))
                m_displayBreaks << block.position() - 1;
        }
        m_displayBreaksKnown = true;
    }
    return m_displayBreaks;
}

int TextBox::toText(int documentPosition) const
{
    if (!m_hasDisplayBreaks)
        return documentPosition;
    const QList<int> &breaks = displayBreaks();
    const auto before = std::lower_bound(breaks.begin(), breaks.end(), documentPosition);
    return documentPosition - int(before - breaks.begin());
}

int TextBox::toDocument(int textPosition) const
{
    if (!m_hasDisplayBreaks)
        return textPosition;
    // The i-th display break stands at text position breaks[i] - i; a position on a display
    // break maps to the start of the piece after it.
    const QList<int> &breaks = displayBreaks();
    qsizetype low = 0, high = breaks.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (breaks.at(middle) - middle <= textPosition)
            low = middle + 1;
        else
            high = middle;
    }
    return textPosition + int(low);
}

int TextBox::SelStart() const
{
    return toText(textCursor().selectionStart());
}

int TextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return toText(cursor.selectionEnd()) - toText(cursor.selectionStart());
}

QString TextBox::SelText() const
{
    takeInTheRest();
    if (m_hasDisplayBreaks)
        return Text().mid(SelStart(), SelLength());
    return withLineFeeds(textCursor().selectedText());
}

void TextBox::setSelStart(int start)
{
    finishLoading();
    QTextCursor cursor = textCursor();
    cursor.setPosition(toDocument(qBound(0, start, textLength())));
    setTextCursor(cursor);
}

void TextBox::setSelLength(int length)
{
    finishLoading();
    QTextCursor cursor = textCursor();
    const int start = toText(cursor.selectionStart());
    const int end = qBound(start, start + qMax(0, length), textLength());
    cursor.setPosition(toDocument(start));
    // An end on a display break stays before it, so the break is not part of the selection.
    int documentEnd = toDocument(end);
    if (end > start && toText(documentEnd - 1) == end)
        --documentEnd;
    cursor.setPosition(documentEnd, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TextBox::setSelText(const QString &text)
{
    finishLoading();
    QTextCursor cursor = textCursor();
    insertText(cursor, text);
    setTextCursor(cursor);
}

void TextBox::insertText(QTextCursor &cursor, const QString &given)
{
    // Whatever the text's breaks are (CR LF from another program's clipboard, say), each is one
    // line break here.
    QString text = withLineFeeds(given);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // Breaks are inserted with a plain block format: a new block must not inherit the mark of a
    // display break (or any other mark) from the block it was split from.
    cursor.beginEditBlock();
    removeSelected(cursor);
    bool firstLine = true;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (!firstLine)
            cursor.insertBlock(QTextBlockFormat());
        firstLine = false;
        for (qsizetype from = 0; from < line.size();) {
            const qsizetype end = pieceEnd(line, from);
            if (from > 0) {
                cursor.insertBlock(displayBreakFormat());
                m_hasDisplayBreaks = true;
            }
            cursor.insertText(line.mid(from, end - from).toString());
            from = end;
        }
    }
    cursor.endEditBlock();
}

int TextBox::textLength() const
{
    takeInTheRest();
    // The document counts one more position than characters: the final block's end.
    return toText(document()->characterCount() - 1);
}

void TextBox::setReservedShortcuts(const QList<QKeySequence> &shortcuts)
{
    m_reserved = shortcuts;
}

bool TextBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        if (m_reserved.contains(pressed)) {
            // Not accepting the override lets the menu's shortcut fire.
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    // Both of the usual Redo keys, whichever the platform's own is.
    const QKeyCombination pressed = event->keyCombination();
    if (pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)
        || pressed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)) {
        redo();
        return;
    }
    const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
    const bool backspace = plain && event->key() == Qt::Key_Backspace;
    const bool del = plain && event->key() == Qt::Key_Delete;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Every Return types an ordinary line break: Shift+Return would type a line separator,
        // which is no line break in a file, and Qt's own break would copy the block's marks.
        QTextCursor cursor = textCursor();
        insertText(cursor, QStringLiteral("\n"));
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    if ((backspace || del) && removeAcrossDisplayBreak(backspace))
        return;

    QTextCursor cursor = textCursor();
    const bool typesText = plain && !event->text().isEmpty()
        && (event->text().front().isPrint() || event->key() == Qt::Key_Tab);
    const bool joinsLines = !cursor.hasSelection()
        && ((backspace && cursor.atBlockStart() && !cursor.atStart())
            || (del && cursor.atBlockEnd() && !cursor.atEnd()));
    if (!joinsLines && !(cursor.hasSelection() && (backspace || del || typesText))) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Removals that cross a line break go through removeSelected(), which keeps the marks of
    // the line where the removal starts.
    cursor.beginEditBlock();
    if (joinsLines)
        cursor.movePosition(backspace ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
            QTextCursor::KeepAnchor);
    removeSelected(cursor);
    if (typesText)
        cursor.insertText(event->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TextBox::removeSelected(QTextCursor &cursor)
{
    // When a removal empties the line it starts in, Qt keeps the line where it ends, with that
    // line's block format, so the marks of the break before the removal would be lost.
    const int start = cursor.selectionStart();
    const QTextBlock first = document()->findBlock(start);
    const bool keepFormat = cursor.hasSelection() && first.position() == start;
    const QTextBlockFormat format = first.blockFormat();
    cursor.removeSelectedText();
    if (keepFormat && cursor.blockFormat() != format)
        cursor.setBlockFormat(format);
}

bool TextBox::removeAcrossDisplayBreak(bool backward)
{
    // Next to a display break the key removes the character beyond it, not the break alone.
    QTextCursor cursor = textCursor();
    if (!m_hasDisplayBreaks || cursor.hasSelection())
        return false;
    const QTextBlock block = cursor.block();
    if (backward && !(cursor.atBlockStart() && startsInsideLine(block)))
        return false;
    if (!backward && !(cursor.atBlockEnd() && startsInsideLine(block.next())))
        return false;
    const int text = toText(cursor.position());
    const int character = toDocument(backward ? text - 1 : text);
    cursor.setPosition(character);
    cursor.setPosition(character + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    return true;
}

void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu's Cut and Delete remove through removeSelected(), as the keys do.
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        const bool cut = action->objectName() == QLatin1String("edit-cut");
        if (!cut && action->objectName() != QLatin1String("edit-delete"))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, cut] {
            QTextCursor cursor = textCursor();
            if (!cursor.hasSelection())
                return;
            if (cut)
                QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
            cursor.beginEditBlock();
            removeSelected(cursor);
            cursor.endEditBlock();
            setTextCursor(cursor);
        });
    }
    menu->exec(event->globalPos());
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    emit focusReceived();
}

bool TextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void TextBox::insertFromMimeData(const QMimeData *source)
{
    QTextCursor cursor = textCursor();
    insertText(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData *TextBox::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(SelText());
    return data;
}

void TextBox::keepSelectionVisibleWithoutFocus()
{
    QPalette pal = palette();
    pal.setColor(
        QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
        pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

QString withLineFeeds(QString text)
{
    // A plain loop over the characters is several times faster than QString::replace here.
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator)
            c = QLatin1Char('\n');
    }
    return text;
}
