#include "documents/DocumentFiles.h"

#include "app/DocumentTable.h"
#include "documents/frmNotePad.h"
#include "platform/FileReading.h"
#include "platform/FileReplacement.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/TextBox.h"

#include <QFile>
#include <QFileInfo>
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
constexpr int BreakKindProperty = QTextFormat::UserProperty + 2;
constexpr int BreakNumberProperty = QTextFormat::UserProperty + 3;

// The line break before `block`, or nothing where the text box only shows a long line in pieces.
// Every decision between the text box's blocks and a file's line breaks goes through here.
std::optional<LineBreak> breakBefore(const QTextBlock &block, LineBreak typed)
{
    if (TextBox::startsInsideLine(block))
        return std::nullopt;
    const QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(BreakNumberProperty))
        return typed;
    const QTextBlockFormat previous = block.previous().blockFormat();
    if (previous.hasProperty(BreakNumberProperty)
        && previous.intProperty(BreakNumberProperty) == format.intProperty(BreakNumberProperty))
        return typed;
    return LineBreak(format.intProperty(BreakKindProperty));
}

bool mayRead(const QFileInfo &file)
{
    // Permission bits that let nobody read hold for the superuser too, whom the system would let.
    constexpr auto anyRead = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    return file.isFile() && (file.permissions() & anyRead);
}

// The whole file, or nothing (and why, when that is known) when it can't be read to its end.
FileReading::Content readWholeFile(const QString &path)
{
    if (!mayRead(QFileInfo(path)))
        return {};
    Screen::BusyPointer busy;
    return FileReading::readAll(path);
}

} // namespace

void DocumentFiles::SetLineBreaks(TextBox *box, const QList<LineBreak> &breaks, LineBreak typed)
{
    // Lines that follow a typed kind of break need no mark, which spares most files any work.
    if (std::all_of(breaks.cbegin(), breaks.cend(), [typed](LineBreak b) { return b == typed; }))
        return;
    box->finishLoading();
    QTextDocument *document = box->document();
    // The marks are part of the file as read, not an edit the user could undo.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    int number = 0;
    for (QTextBlock block = document->begin().next(); block.isValid() && number < breaks.size();
         block = block.next()) {
        if (TextBox::startsInsideLine(block))
            continue;
        const LineBreak lineBreak = breaks.at(number);
        if (lineBreak != typed) {
            QTextBlockFormat format = block.blockFormat();
            format.setProperty(BreakKindProperty, int(lineBreak));
            format.setProperty(BreakNumberProperty, number);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
        ++number;
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
}

QString DocumentFiles::FileText(const QTextDocument *document, LineBreak typed)
{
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

void LoadDocument(const QString &path)
{
    FileReading::Content file = readWholeFile(path);
    if (!file.bytes) {
        const QString reason = file.reason.isEmpty() ? QString() : QLatin1Char('\n') + file.reason;
        MessageBox(QStringLiteral("Can't open file: ") + path + reason, MessageBoxes::OkOnly);
        return;
    }
    Screen::BusyPointer busy;
    TextFile::Content content = TextFile::decode(*file.bytes);
    file.bytes.reset();

    const int slot = AllocateSlot();
    frmNotePad *document = SetDocumentTag(slot);
    document->setCaption(path.toUpper());
    document->filePath = path;
    document->fileFormat = content.format;
    document->Text1->setText(content.text);
    DocumentFiles::SetLineBreaks(document->Text1, content.breaks, content.format.lineBreak);
    DocStates[slot].Modified = false;
}

bool WriteDocument(frmNotePad *document, const QString &path)
{
    TextFile::Format format = document->fileFormat;
    QString error;
    {
        Screen::BusyPointer busy;
        document->Text1->finishLoading();
        const QString text = DocumentFiles::FileText(document->Text1->document(), format.lineBreak);
        error = FileReplacement::write(path, TextFile::encode(text, format));
    }
    if (!error.isEmpty()) {
        MessageBox(error, MessageBoxes::OkExclamation);
        return false;
    }
    document->setCaption(path.toUpper());
    document->filePath = path;
    document->fileFormat = format;
    DocStates[document->slot()].Modified = false;
    return true;
}
