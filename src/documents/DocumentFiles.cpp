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
// its block format, which the document keeps through edits, undo and redo. Splitting a line
// copies its format to the new second part, so a line carrying the same number as the line
// before it follows a typed break, as does a line carrying none.
constexpr int BreakKindProperty = QTextFormat::UserProperty;
constexpr int BreakNumberProperty = QTextFormat::UserProperty + 1;

LineBreak breakBefore(const QTextBlock &block, LineBreak typed) {
    const QTextBlockFormat format = block.blockFormat();
    if (!format.hasProperty(BreakNumberProperty))
        return typed;
    const QTextBlockFormat previous = block.previous().blockFormat();
    if (previous.hasProperty(BreakNumberProperty) &&
        previous.intProperty(BreakNumberProperty) == format.intProperty(BreakNumberProperty))
        return typed;
    return LineBreak(format.intProperty(BreakKindProperty));
}

bool mayRead(const QFileInfo &file) {
    // Permission bits that let nobody read hold for the superuser too, whom the system would let.
    constexpr auto anyRead = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    return file.isFile() && (file.permissions() & anyRead);
}

bool mayReplace(const QFileInfo &file) {
    // A read-only file stays unwritten, also for the superuser, whom QSaveFile would let replace
    // it.
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return file.isWritable() && (file.permissions() & anyWrite);
}

QString permissionDenied() {
    return QString::fromStdString(std::generic_category().message(EACCES));
}

// The whole file, or nothing when it can't be read to its end.
std::optional<QByteArray> readWholeFile(const QString &path) {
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
QString replaceFile(const QString &path, const QByteArray &bytes) {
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

void DocumentFiles::SetLineBreaks(QTextDocument *document, const QList<LineBreak> &breaks,
                                  LineBreak typed) {
    // Lines that follow a typed kind of break need no mark, which spares most files any work.
    if (std::all_of(breaks.cbegin(), breaks.cend(), [typed](LineBreak b) { return b == typed; }))
        return;
    // The marks are part of the file as read, not an edit the user could undo.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    QTextBlock block = document->begin().next();
    for (int i = 0; i < breaks.size() && block.isValid(); ++i, block = block.next()) {
        if (breaks.at(i) == typed)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setProperty(BreakKindProperty, int(breaks.at(i)));
        format.setProperty(BreakNumberProperty, i);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
}

QString DocumentFiles::FileText(const QTextDocument *document, LineBreak typed) {
    QString text;
    text.reserve(document->characterCount() + document->blockCount());
    const QTextBlock first = document->begin();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (block != first)
            text += TextFile::breakCharacters(breakBefore(block, typed));
        // The block's own text, not toPlainText(), which would turn no-break spaces into spaces.
        text += block.text();
    }
    const QTextBlock last = document->lastBlock();
    const bool endsWithBreak =
        last != first && last.length() == 1 && TextFile::endsLine(breakBefore(last, typed));
    if (!endsWithBreak)
        text += TextFile::breakCharacters(typed);
    return text;
}

void LoadDocument(const QString &path) {
    std::optional<QByteArray> bytes = readWholeFile(path);
    if (!bytes) {
        MessageBox(QStringLiteral("Can't open file: ") + path, MessageBoxes::OkOnly);
        return;
    }
    Screen::BusyPointer busy;
    TextFile::Content content = TextFile::decode(*bytes);
    bytes.reset();

    const int slot = AllocateSlot();
    frmNotePad *document = SetDocumentTag(slot);
    document->setCaption(path.toUpper());
    document->filePath = path;
    document->fileFormat = content.format;
    document->Text1->setText(content.text);
    DocumentFiles::SetLineBreaks(document->Text1->document(), content.breaks,
                                 content.format.lineBreak);
    DocStates[slot].Modified = false;
}

bool WriteDocument(frmNotePad *document, const QString &path) {
    TextFile::Format format = document->fileFormat;
    QString error;
    {
        Screen::BusyPointer busy;
        const QString text = DocumentFiles::FileText(document->Text1->document(), format.lineBreak);
        error = replaceFile(path, TextFile::encode(text, format));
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
