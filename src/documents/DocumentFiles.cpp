#include "documents/DocumentFiles.h"

#include "app/DocumentTable.h"
#include "documents/frmNotePad.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/TextBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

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

bool mayReplace(const QFileInfo &file)
{
    // A read-only file stays unwritten, also for the superuser, whom QSaveFile would let replace
    // it.
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return file.isWritable() && (file.permissions() & anyWrite);
}

QString permissionDenied()
{
    return QString::fromStdString(std::generic_category().message(EACCES));
}

// The whole file, or nothing when it can't be read to its end.
std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (!mayRead(QFileInfo(path)) || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Screen::BusyPointer busy;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Replaces the file only once the new content is whole on disk. Returns the system's error text,
// or "" when the file was written.
QString replaceFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isDir() && !mayReplace(target))
        return permissionDenied();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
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

namespace {

struct ReadFile
{
    TextFile::Content content;
    FileChanges::DiskState diskState;
};

// The file's text, or nothing (the user told) when it can't be read.
std::optional<ReadFile> readDocumentFile(const QString &path)
{
    // Taken before reading, so that a change made while the file is read shows later.
    const FileIdentity identity = FileIdentity::of(path);
    std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes) {
        MessageBox(QStringLiteral("Can't open file: ") + path, MessageBoxes::OkOnly);
        return std::nullopt;
    }
    Screen::BusyPointer busy;
    ReadFile file {TextFile::decode(*bytes), FileChanges::Describe(identity, *bytes)};
    return file;
}

void showFile(frmNotePad *document, const QString &path, const ReadFile &file)
{
    Screen::BusyPointer busy;
    document->setCaption(path.toUpper());
    document->filePath = path;
    document->fileFormat = file.content.format;
    document->diskState = file.diskState;
    document->Text1->setText(file.content.text);
    DocumentFiles::SetLineBreaks(
        document->Text1, file.content.breaks, file.content.format.lineBreak);
    DocStates[document->slot()].Modified = false;
}

} // namespace

void LoadDocument(const QString &path)
{
    const std::optional<ReadFile> file = readDocumentFile(path);
    if (!file)
        return;
    showFile(SetDocumentTag(AllocateSlot()), path, *file);
}

bool ReloadDocument(frmNotePad *document)
{
    const QString path = document->filePath;
    const std::optional<ReadFile> file = readDocumentFile(path);
    if (!file)
        return false;
    showFile(document, path, *file);
    return true;
}

bool WriteDocument(frmNotePad *document, const QString &path)
{
    TextFile::Format format = document->fileFormat;
    QString error;
    FileChanges::DiskState written;
    {
        Screen::BusyPointer busy;
        document->Text1->finishLoading();
        const QString text = DocumentFiles::FileText(document->Text1->document(), format.lineBreak);
        const QByteArray bytes = TextFile::encode(text, format);
        error = replaceFile(path, bytes);
        if (error.isEmpty())
            written = FileChanges::Describe(path, bytes);
    }
    if (!error.isEmpty()) {
        MessageBox(error, MessageBoxes::OkExclamation);
        return false;
    }
    document->setCaption(path.toUpper());
    document->filePath = path;
    document->fileFormat = format;
    document->diskState = written;
    DocStates[document->slot()].Modified = false;
    return true;
}
