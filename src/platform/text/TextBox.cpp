#include "platform/text/TextBox.h"

#include "platform/qt/QtInternals.h"
#include "platform/text/BlockProperties.h"
#include "platform/text/Sse2.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

using LinePieces::startsInsideLine;

namespace {

// The characters Qt's document takes for block breaks, each of them one line break here.
bool isBlockBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
        || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Whether the cursor's selection can be replaced by `text` as Qt's document does it, with none
// of insertText()'s care: no line break, separator or frame mark in either, no surrogate pair
// cut, no piece to make of a long line. Replace All of many small matches goes at nearly twice
// the speed this way.
bool replacesInsideLine(const QTextCursor &cursor, const QString &text)
{
    if (!cursor.hasSelection() || text.size() > LinePieces::MaxBlockLength)
        return false;
    const auto breaks = [](QStringView part) {
        return std::any_of(part.begin(), part.end(),
            [](QChar c) { return isBlockBreak(c) || c == QChar::LineSeparator; });
    };
    const QString replaced = cursor.selectedText();
    return !breaks(text) && !breaks(replaced) && !replaced.front().isLowSurrogate()
        && !replaced.back().isHighSurrogate();
}

} // namespace

TextBox::TextBox(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_pieces(document())
    , m_joiners(document())
    , m_loader(new StreamingLoader([this](QStringView lines) { takeIn(lines); }, this))
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    keepSelectionVisibleWithoutFocus();
    connect(document(), &QTextDocument::contentsChange, this,
        [this](int position, int removed, int added) {
            m_pieces.documentChanged(position, removed, added);
            m_joiners.documentChanged(position, removed, added);
            if ((removed != 0 || added != 0) && !m_replacingText) {
                ++m_edits;
                emit changed();
            }
        });
    // Undo starts from the whole text: the steps that took it in are no edits of the user's.
    connect(m_loader, &StreamingLoader::finished, this, [this] {
        document()->setUndoRedoEnabled(true);
        m_lineFormat = nullptr;
        setCenterOnScroll(false);
    });
}

QString TextBox::Text() const
{
    finishLoadingBeforeReading();
    if (!m_pieces.hasDisplayBreaks())
        return withJoinersAsLineFeeds(withLineFeeds(document()->toRawText()), 0);
    QString text;
    text.reserve(document()->characterCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin() && !startsInsideLine(block))
            text += QLatin1Char('\n');
        text += block.text();
    }
    return withJoinersAsLineFeeds(text, 0);
}

QString TextBox::textMid(int start, int length) const
{
    finishLoadingBeforeReading();
    const int textEnd = textLength();
    start = qBound(0, start, textEnd);
    const int end = start + qBound(0, length, textEnd - start);
    if (m_pieces.hasDisplayBreaks())
        return withJoinersAsLineFeeds(piecesText(start, end), toDocument(start));
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return withJoinersAsLineFeeds(withLineFeeds(cursor.selectedText()), start);
}

QString TextBox::piecesText(int start, int end) const
{
    // Only the blocks of the range are read: a search reads a big text a part at a time, and
    // the whole text for each part made that quadratic.
    const int from = toDocument(start);
    const int to = toDocument(end);
    QString text;
    text.reserve(end - start);
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int blockStart = block.position();
        // The break before the block lies in the range; a piece of a long line has none.
        if (blockStart > from && !startsInsideLine(block))
            text += QLatin1Char('\n');
        const int first = qMax(from, blockStart) - blockStart;
        const int last = qMin(to, blockStart + block.length() - 1) - blockStart;
        if (last > first)
            text += QStringView(block.text()).sliced(first, last - first);
    }
    return text;
}

QString TextBox::withJoinersAsLineFeeds(QString text, int documentStart) const
{
    // `text` is the document's from documentStart on, display breaks left out.
    if (!m_joiners.isOn())
        return text;
    QChar *chars = text.data();
    const int textStart = toText(documentStart);
    for (int i = m_joiners.before(documentStart); i < m_joiners.count(); ++i) {
        const int at = toText(m_joiners.at(i)) - textStart;
        if (at >= text.size())
            break;
        chars[at] = QLatin1Char('\n');
    }
    return text;
}

void TextBox::setText(const QString &text)
{
    setText(text, nullptr);
}

void TextBox::setText(const QString &text, LineFormat lineFormat)
{
    const qsizetype firstCut = StreamingLoader::firstCut(text);
    if (firstCut < 0) {
        showText(text, JoinedLines::joins(text), std::move(lineFormat), nullptr);
        return;
    }
    setText(text.left(firstCut), StreamingLoader::restOf(text, firstCut), std::move(lineFormat));
}

void TextBox::setText(
    const QString &beginning, std::unique_ptr<TextRest> rest, LineFormat lineFormat)
{
    const bool joins = JoinedLines::joins(rest->textLength(), rest->holdsLineSeparator());
    showText(beginning, joins, std::move(lineFormat), std::move(rest));
}

void TextBox::showText(
    const QString &shown, bool joins, LineFormat lineFormat, std::unique_ptr<TextRest> rest)
{
    m_loader->stop();
    // Replacing the whole text is one change, however many steps the document takes for it.
    m_replacingText = true;
    m_pieces.setHasDisplayBreaks(false);
    m_joiners.setOn(false);
    m_lineFormat = std::move(lineFormat);
    m_nextLine = 0;
    // Where lines are joined, a line in a format of its own is marked as it goes in (see
    // takeInJoined()); elsewhere each line keeps a block, marked once the text is in.
    const bool inPieces = LinePieces::hasLongLine(shown);
    if (inPieces)
        setTextInPieces(shown);
    else if (joins && m_lineFormat)
        setJoinedText(shown);
    else
        setPlainText(joins ? JoinedLines::joined(shown) : shown);
    m_joiners.setOn(joins);
    if (m_lineFormat && (inPieces || !joins))
        formatLinesFrom(document()->begin());
    if (rest) {
        document()->setUndoRedoEnabled(false);
        // Without centring, Qt lays out the last screenful of lines to fit the scroll bar after
        // every step, for lines nobody sees yet; with it the range is the count of blocks.
        setCenterOnScroll(true);
        // A step holds up the event loop for a while: the beginning is drawn first.
        m_loader->start(std::move(rest), isVisible());
    } else {
        m_lineFormat = nullptr;
    }
    m_replacingText = false;
    emit changed();
}

bool TextBox::isLoading() const
{
    return m_loader->isLoading();
}

void TextBox::finishLoading()
{
    m_loader->finish();
}

QTextDocument *TextBox::wholeDocument()
{
    finishLoading();
    return document();
}

const QTextDocument *TextBox::wholeDocument() const
{
    finishLoadingBeforeReading();
    return document();
}

void TextBox::takeIn(QStringView lines)
{
    // Each run of lines continues after a line break of the text.
    m_replacingText = true;
    QTextCursor cursor(document());
    // Inside the edit block the move does not lay out the last line to find its place.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    if (LinePieces::hasLongLine(lines)) {
        const int firstBlock = document()->blockCount();
        cursor.insertBlock(QTextBlockFormat());
        insertText(cursor, lines.toString());
        if (m_lineFormat)
            formatLinesFrom(document()->findBlockByNumber(firstBlock));
    } else if (m_lineFormat) {
        takeInFormatted(cursor, lines);
    } else {
        cursor.insertBlock(QTextBlockFormat());
        const QString text = m_joiners.isOn() ? JoinedLines::joined(lines) : lines.toString();
        m_joiners.expect(cursor.position(), text);
        cursor.insertText(text);
    }
    cursor.endEditBlock();
    m_replacingText = false;
}

void TextBox::takeInFormatted(QTextCursor &cursor, QStringView lines)
{
    QTextBlockFormat format = m_lineFormat(m_nextLine++);
    cursor.insertBlock(format);
    if (m_joiners.isOn()) {
        takeInJoined(cursor, lines);
        return;
    }
    // Qt gives the lines of an inserted text the format of the block they go into, so each run of
    // lines in one format goes in at once.
    qsizetype from = 0;
    for (qsizetype end = lines.indexOf(QLatin1Char('\n')); end >= 0;
         end = lines.indexOf(QLatin1Char('\n'), end + 1)) {
        QTextBlockFormat next = m_lineFormat(m_nextLine++);
        if (next == format)
            continue;
        cursor.insertText(lines.sliced(from, end - from).toString());
        cursor.insertBlock(next);
        format = std::move(next);
        from = end + 1;
    }
    cursor.insertText(lines.sliced(from).toString());
}

void TextBox::setJoinedText(QStringView lines)
{
    setPlainText(QString());
    // Taking the lines in is no edit to undo.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setBlockFormat(m_lineFormat(m_nextLine++));
    takeInJoined(cursor, lines);
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
    // The caret was at the start, where the text went in, and moved along with it.
    setTextCursor(QTextCursor(document()));
}

void TextBox::takeInJoined(QTextCursor &cursor, QStringView lines)
{
    // The lines are joined as any others. A line in a format of its own starts a block in that
    // format, unless the format holds nothing but a break kind: then the joiner before the line
    // carries the kind in its character format, and no block is spent on it.
    const QString text = JoinedLines::joined(lines);
    const QTextCharFormat plainCharacters;
    const QTextBlockFormat plain;
    const int start = cursor.position();
    QList<int> positions;
    QList<qint8> marks;
    qsizetype from = 0;
    qsizetype lineFeed = text.indexOf(QLatin1Char('\n'));
    qsizetype joiner = text.indexOf(QChar::LineSeparator);
    while (lineFeed >= 0 || joiner >= 0) {
        const bool joins = joiner >= 0 && (lineFeed < 0 || joiner < lineFeed);
        const qsizetype at = joins ? joiner : lineFeed;
        const QTextBlockFormat format = m_lineFormat(m_nextLine++);
        if (joins && format == plain) {
            positions << cursor.position() + int(at - from);
            marks << JoinerIndex::NoMark;
        } else {
            cursor.insertText(text.sliced(from, at - from), plainCharacters);
            if (joins && format.hasProperty(BlockProperty::BreakKind)
                && format.properties().size() == 1) {
                QTextCharFormat mark;
                mark.setProperty(
                    BlockProperty::BreakKind, format.property(BlockProperty::BreakKind));
                positions << cursor.position();
                marks << qint8(format.intProperty(BlockProperty::BreakKind));
                cursor.insertText(QString(QChar::LineSeparator), mark);
            } else {
                cursor.insertBlock(format);
            }
            from = at + 1;
        }
        if (joins)
            joiner = text.indexOf(QChar::LineSeparator, joiner + 1);
        else
            lineFeed = text.indexOf(QLatin1Char('\n'), lineFeed + 1);
    }
    cursor.insertText(text.sliced(from), plainCharacters);
    m_joiners.expect(start, cursor.position() - start, std::move(positions), std::move(marks));
}

void TextBox::formatLinesFrom(QTextBlock block)
{
    // The formats come with the text: they are no edit to undo.
    const bool undo = document()->isUndoRedoEnabled();
    if (undo)
        document()->setUndoRedoEnabled(false);
    const QTextBlockFormat plain;
    for (; block.isValid(); block = block.next()) {
        if (startsInsideLine(block))
            continue;
        const QTextBlockFormat format = m_lineFormat(m_nextLine++);
        if (format != plain)
            QTextCursor(block).setBlockFormat(format);
    }
    if (undo)
        document()->setUndoRedoEnabled(true);
}

void TextBox::setTextInPieces(const QString &text)
{
    const LinePieces::Cut cut = LinePieces::cut(text);
    setPlainText(cut.shown);
    if (cut.pieceBlocks.isEmpty())
        return;
    m_pieces.setHasDisplayBreaks(true);
    LinePieces::markDisplayBreaks(document(), cut.pieceBlocks);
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
    finishLoadingBeforeReading();
    if (m_pieces.hasDisplayBreaks())
        return Text().mid(SelStart(), SelLength());
    const QTextCursor cursor = textCursor();
    return withJoinersAsLineFeeds(withLineFeeds(cursor.selectedText()), cursor.selectionStart());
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

void TextBox::insertPlainText(const QString &text)
{
    QTextCursor cursor = textCursor();
    insertText(cursor, text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TextBox::insertText(QTextCursor &cursor, const QString &given)
{
    // Whatever the text's breaks are (CR LF from another program's clipboard, or a character
    // Qt's document takes for a break of its own), each is one line break here.
    QString text = given;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar &c : text) {
        if (isBlockBreak(c))
            c = QLatin1Char('\n');
    }

    // Breaks are inserted with a plain block format: a new block must not inherit the mark of a
    // display break (or any other mark) from the block it was split from.
    cursor.beginEditBlock();
    removeSelected(cursor);
    keepPairsWhole(cursor);
    bool firstLine = true;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (!firstLine)
            cursor.insertBlock(QTextBlockFormat());
        firstLine = false;
        insertPieces(cursor, line);
    }
    cursor.endEditBlock();
}

void TextBox::insertPieces(QTextCursor &cursor, QStringView line)
{
    for (qsizetype from = 0; from < line.size();) {
        const qsizetype end = LinePieces::pieceEnd(line, from);
        if (from > 0) {
            cursor.insertBlock(LinePieces::displayBreakFormat());
            m_pieces.setHasDisplayBreaks(true);
        }
        insertLine(cursor, line.mid(from, end - from));
        from = end;
    }
}

void TextBox::insertLine(QTextCursor &cursor, QStringView text)
{
    // Where lines are joined, a line separator of the text's own is told from the joiners by
    // its format.
    qsizetype separator = m_joiners.isOn() ? text.indexOf(QChar::LineSeparator) : -1;
    if (separator < 0) {
        cursor.insertText(text.toString());
        return;
    }
    const QTextCharFormat format = cursor.charFormat();
    const QTextCharFormat own = JoinedLines::ownSeparatorFormat(format);
    for (qsizetype from = 0;;) {
        if (separator < 0)
            separator = text.size();
        cursor.insertText(text.sliced(from, separator - from).toString(), format);
        if (separator == text.size())
            break;
        cursor.insertText(QString(QChar::LineSeparator), own);
        from = separator + 1;
        separator = text.indexOf(QChar::LineSeparator, from);
    }
}

int TextBox::textLength() const
{
    finishLoadingBeforeReading();
    // The document counts one more position than characters: the final block's end.
    return toText(document()->characterCount() - 1);
}

void TextBox::replaceRanges(const QList<Range> &ranges, const QStringList &texts, UndoStep step)
{
    finishLoading();
    // Document positions are taken before any edit; editing from the last range backwards
    // leaves those of the earlier ranges as they were.
    QList<Range> inDocument;
    inDocument.reserve(ranges.size());
    for (const Range &range : ranges) {
        const int start = toDocument(range.start);
        inDocument.append({start, toDocument(range.start + range.length) - start});
    }
    QTextCursor cursor(document());
    if (step == UndoStep::JoinPrevious)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    for (qsizetype i = inDocument.size() - 1; i >= 0; --i) {
        cursor.setPosition(inDocument.at(i).start);
        cursor.setPosition(
            inDocument.at(i).start + inDocument.at(i).length, QTextCursor::KeepAnchor);
        if (replacesInsideLine(cursor, texts.at(i)))
            cursor.insertText(texts.at(i));
        else
            insertText(cursor, texts.at(i));
    }
    cursor.endEditBlock();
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
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) && isLoading())
        return handleWhileLoading(event, [this, event] { return QPlainTextEdit::event(event); });
    return QPlainTextEdit::event(event);
}

bool TextBox::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        m_loader->go();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Drop:
        if (isLoading()) {
            return handleWhileLoading(
                event, [this, event] { return QPlainTextEdit::viewportEvent(event); });
        }
        break;
    default:
        break;
    }
    return QPlainTextEdit::viewportEvent(event);
}

bool TextBox::handleWhileLoading(QEvent *event, const std::function<bool()> &handle)
{
    // The part taken in so far ends inside the text, at the end of a line that the rest follows:
    // an edit there would end up before the rest, wherever the user meant it to go. So whatever
    // reaches that line takes in the rest first.
    const QTextCursor before = textCursor();
    const quint64 edits = m_edits;
    const bool handled = handle();
    if (!isLoading() || !reachesLoadedEnd())
        return handled;
    if (event->type() == QEvent::KeyPress && m_edits == edits) {
        // A move to the end or towards it (Ctrl+End, Page Down, Down, Ctrl+A): the same move over
        // the whole text.
        setTextCursor(before);
        finishLoading();
        return handle();
    }
    // A click or an edit there stays where it is in the text.
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    finishLoading();
    QTextCursor cursor = textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    return handled;
}

bool TextBox::reachesLoadedEnd() const
{
    // The last line so far: Page Down or Down stop there while more is to come.
    const int lastLine = document()->lastBlock().position();
    const QTextCursor cursor = textCursor();
    return cursor.position() >= lastLine || cursor.anchor() >= lastLine;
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
    // With Ctrl a keypad key is a command, never text; Qt's own handling would type it.
    if (pressed.keyboardModifiers().testFlags(Qt::ControlModifier | Qt::KeypadModifier)
        && !event->text().isEmpty() && event->text().front().isPrint()) {
        event->ignore();
        return;
    }
    const bool plain = (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
    const bool backspace = plain && event->key() == Qt::Key_Backspace;
    const bool del = plain && event->key() == Qt::Key_Delete;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Every Return types an ordinary line break: Shift+Return would type a line separator,
        // which is no line break in a file, and Qt's own break would copy the block's marks.
        QTextCursor cursor = textCursor();
        const QString indent = m_autoIndent ? indentBefore(cursor.selectionStart()) : QString();
        insertText(cursor, QLatin1Char('\n') + indent);
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    if ((backspace || del) && removeAcrossDisplayBreak(backspace))
        return;

    QTextCursor cursor = textCursor();
    const bool typesText = plain && !event->text().isEmpty()
        && (event->text().front().isPrint() || event->key() == Qt::Key_Tab);
    if (typesText && event->text().contains(QChar::LineSeparator)) {
        insertText(cursor, event->text());
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    if ((typesText || backspace || del) && !cursor.hasSelection()) {
        keepPairsWhole(cursor);
        setTextCursor(cursor);
    }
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

QString TextBox::indentBefore(int documentPosition) const
{
    // The line begins at the first piece of a long line, or after the joiner that ends the line
    // before it in a block of joined lines.
    QTextBlock block = document()->findBlock(documentPosition);
    while (startsInsideLine(block) && block.previous().isValid())
        block = block.previous();
    int lineStart = block.position();
    if (const int joiners = m_joiners.isOn() ? m_joiners.before(documentPosition) : 0; joiners > 0)
        lineStart = qMax(lineStart, m_joiners.at(joiners - 1) + 1);
    QString indent;
    for (int at = lineStart; at < documentPosition; ++at) {
        const QChar c = document()->characterAt(at);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            indent += c;
        // An indent longer than a piece goes on across the display break.
        else if (!(isBlockBreak(c) && startsInsideLine(document()->findBlock(at + 1))))
            break;
    }
    return indent;
}

void TextBox::inputMethodEvent(QInputMethodEvent *event)
{
    // Committed text goes in as pasted text does: its breaks are line breaks, its pairs whole.
    if (event->preeditString().isEmpty() && event->replacementLength() == 0
        && !event->commitString().isEmpty()) {
        QTextCursor cursor = textCursor();
        insertText(cursor, event->commitString());
        setTextCursor(cursor);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TextBox::removeSelected(QTextCursor &cursor)
{
    keepPairsWhole(cursor);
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
    if (!m_pieces.hasDisplayBreaks() || cursor.hasSelection())
        return false;
    const QTextBlock block = cursor.block();
    if (backward && !(cursor.atBlockStart() && startsInsideLine(block)))
        return false;
    if (!backward && !(cursor.atBlockEnd() && startsInsideLine(block.next())))
        return false;
    const int text = toText(cursor.position());
    int from = backward ? text - 1 : text;
    int to = from + 1;
    // A character beyond the Basic Multilingual Plane goes whole.
    if (characterAtText(from).isLowSurrogate() && characterAtText(from - 1).isHighSurrogate())
        --from;
    else if (characterAtText(from).isHighSurrogate() && characterAtText(to).isLowSurrogate())
        ++to;
    cursor.setPosition(toDocument(from));
    cursor.setPosition(toDocument(to - 1) + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    return true;
}

QChar TextBox::characterAtText(int textPosition) const
{
    return textPosition < 0 ? QChar() : document()->characterAt(toDocument(textPosition));
}

void TextBox::keepPairsWhole(QTextCursor &cursor) const
{
    // Edits begin and end between characters, never between the halves of a surrogate pair.
    const auto insidePair = [this](int position) {
        return document()->characterAt(position - 1).isHighSurrogate()
            && document()->characterAt(position).isLowSurrogate();
    };
    if (!cursor.hasSelection()) {
        if (insidePair(cursor.position()))
            cursor.setPosition(cursor.position() + 1);
        return;
    }
    const bool forward = cursor.anchor() < cursor.position();
    int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    if (!insidePair(start) && !insidePair(end))
        return;
    if (insidePair(start))
        --start;
    if (insidePair(end))
        ++end;
    cursor.setPosition(forward ? start : end);
    cursor.setPosition(forward ? end : start, QTextCursor::KeepAnchor);
}

void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu's Cut and Delete remove through removeSelected(), as the keys do.
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        const QtInternals::EditItem item = QtInternals::editItem(action);
        if (item == QtInternals::EditItem::SelectAll) {
            // All of the text, also the part still to come in.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] {
                finishLoading();
                selectAll();
            });
            continue;
        }
        const bool cut = item == QtInternals::EditItem::Cut;
        if (!cut && item != QtInternals::EditItem::Delete)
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

void TextBox::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QPlainTextEdit::wheelEvent(event);
        return;
    }
    // A fine-grained wheel or touchpad sends parts of a notch; a whole notch is one step.
    constexpr int Notch = 120;
    m_zoomWheel += event->angleDelta().y();
    const int steps = m_zoomWheel / Notch;
    m_zoomWheel -= steps * Notch;
    if (steps != 0)
        emit zoomRequested(steps);
    event->accept();
}

void TextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    m_sinceDoubleClick.start();
}

void TextBox::mousePressEvent(QMouseEvent *event)
{
    const bool tripleClick = m_sinceDoubleClick.isValid()
        && m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_sinceDoubleClick.invalidate();
    QPlainTextEdit::mousePressEvent(event);
    if (tripleClick && event->button() == Qt::LeftButton && m_joiners.isOn())
        selectLineOnTripleClick(event->position().toPoint());
}

void TextBox::selectLineOnTripleClick(QPoint clicked)
{
    // Qt selects the block under the mouse: where lines share blocks, the line is meant.
    const QTextBlock block = textCursor().block();
    const int blockEnd = block.position() + block.length() - 1;
    const int first = m_joiners.before(block.position());
    const int end = m_joiners.before(blockEnd);
    if (first == end)
        return;
    const int i = m_joiners.before(cursorForPosition(clicked).position());
    QTextCursor cursor = textCursor();
    cursor.setPosition(i > first ? m_joiners.at(i - 1) + 1 : block.position());
    cursor.setPosition(i < end ? m_joiners.at(i) : blockEnd, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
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
    auto *mime = new QMimeData;
    mime->setText(SelText());
    return mime;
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
    // Eight characters at a time where the processor can: the whole text goes through here at
    // every save, journal snapshot and search copy.
    char16_t *at = reinterpret_cast<char16_t *>(text.data());
    char16_t *const end = at + text.size();
#ifdef PELWICK_SSE2
    const __m128i separator = _mm_set1_epi16(short(QChar::ParagraphSeparator));
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    for (; end - at >= 8; at += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i found = _mm_cmpeq_epi16(chars, separator);
        if (_mm_movemask_epi8(found) == 0)
            continue;
        const __m128i kept = _mm_andnot_si128(found, chars);
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(at), _mm_or_si128(kept, _mm_and_si128(found, lineFeed)));
    }
#endif
    for (; at != end; ++at) {
        if (*at == QChar::ParagraphSeparator)
            *at = u'\n';
    }
    return text;
}
