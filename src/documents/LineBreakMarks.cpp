#include "documents/LineBreakMarks.h"

#include "platform/text/BlockProperties.h"
#include "platform/text/LinePieces.h"
#include "platform/text/TextBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>

using TextFile::LineBreak;

namespace {

// A line that still follows the break it was read with carries that break's kind and number in
// its block format, which the document keeps through edits, undo and redo. Code that splits a line
// through Qt's own calls copies its format to the new second part, so a line carrying the same
// number as the line before it follows a typed break, as does a line carrying none. (The text
// box's display-only breaks use a property of their own.)

// The line break before `block`, or nothing where the text box only shows a long line in pieces.
// Every decision between the text box's blocks and a file's line breaks goes through here.
std::optional<LineBreak> breakBefore(const QTextBlock &block, LineBreak typed)
{
    if (LinePieces::startsInsideLine(block))
        return std::nullopt;
    return LineBreakMarks::OwnBreak(block).value_or(typed);
}

} // namespace

std::optional<LineBreak> LineBreakMarks::OwnBreak(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(BlockProperty::BreakNumber))
        return std::nullopt;
    const QTextBlockFormat previous = block.previous().blockFormat();
    if (previous.hasProperty(BlockProperty::BreakNumber)
        && previous.intProperty(BlockProperty::BreakNumber)
            == format.intProperty(BlockProperty::BreakNumber))
        return std::nullopt;
    return LineBreak(format.intProperty(BlockProperty::BreakKind));
}

void LineBreakMarks::SetLineBreaks(TextBox *box, const QList<LineBreak> &breaks, LineBreak typed)
{
    // Lines that follow a typed kind of break need no mark, which spares most files any work.
    if (std::all_of(breaks.cbegin(), breaks.cend(), [typed](LineBreak b) { return b == typed; }))
        return;
    QTextDocument *document = box->wholeDocument();
    // The marks are part of the file as read, not an edit the user could undo.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    int number = 0;
    for (QTextBlock block = document->begin().next(); block.isValid() && number < breaks.size();
         block = block.next()) {
        if (LinePieces::startsInsideLine(block))
            continue;
        const LineBreak lineBreak = breaks.at(number);
        if (lineBreak != typed) {
            QTextBlockFormat format = block.blockFormat();
            format.setProperty(BlockProperty::BreakKind, int(lineBreak));
            format.setProperty(BlockProperty::BreakNumber, number);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
        ++number;
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
}

bool LineBreakMarks::ForgetLineEndKinds(TextBox *box)
{
    QTextDocument *document = box->wholeDocument();
    QList<QTextBlock> marked;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(BlockProperty::BreakKind)
            && TextFile::endsLine(LineBreak(format.intProperty(BlockProperty::BreakKind))))
            marked.append(block);
    }
    if (marked.isEmpty())
        return false;
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const QTextBlock &block : std::as_const(marked)) {
        QTextBlockFormat format = block.blockFormat();
        format.clearProperty(BlockProperty::BreakKind);
        format.clearProperty(BlockProperty::BreakNumber);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    return true;
}

QString LineBreakMarks::FileText(const TextBox *box, LineBreak typed)
{
    const QTextDocument *document = box->wholeDocument();
    // The blocks' own text, not toPlainText(), which would turn no-break spaces into spaces.
    const QTextBlock first = document->begin();
    QString text;
    text.reserve(document->characterCount() + document->blockCount());
    text += first.text();
    for (QTextBlock block = first.next(); block.isValid(); block = block.next()) {
        if (const std::optional<LineBreak> lineBreak = breakBefore(block, typed))
            text += TextFile::breakCharacters(*lineBreak);
        text += block.text();
    }
    const QTextBlock last = document->lastBlock();
    const std::optional<LineBreak> lastBreak = breakBefore(last, typed);
    const bool endsWithBreak
        = last != first && last.length() == 1 && lastBreak && TextFile::endsLine(*lastBreak);
    if (!endsWithBreak)
        text += TextFile::breakCharacters(typed);
    return text;
}
