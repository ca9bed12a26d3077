/*
 * Moves text between files and document windows, finishing the disk side before the document
 * changes. Loading, reading and reloading all go through readDocumentFile, which decodes the bytes
 * and reports any failure itself, and then showFile, which fills in the document and its text box.
 * Writing encodes the text box's contents and gives the document its new path, format and disk
 * state only once the replacement has succeeded.
 */
#include "documents/DocumentFiles.h"

#include "documents/Document.h"
#include "documents/DocumentTable.h"
#include "documents/LineBreakMarks.h"
#include "documents/frmNotePad.h"
#include "platform/desktop/Screen.h"
#include "platform/files/FileReading.h"
#include "platform/files/FileReplacement.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool mayRead(const QFileInfo &file)
{
    // Permission bits that let nobody read hold for the superuser too, whom the system would let.
    constexpr auto anyRead = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // Only a first filter: a file that its owner alone may read passes for everyone, and for
    // another user the refusal has to come from the read itself.
    return file.isFile() && (file.permissions() & anyRead);
}

// The whole file, or nothing (and why, when that is known) when it can't be read to its end.
FileReading::Content readWholeFile(const QString &path)
{
    if (!mayRead(QFileInfo(path)))
        return {std::nullopt, FileReading::notAFile(path)};
    Screen::BusyPointer busy;
    return FileReading::readAll(path);
}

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
    const FileReading::Content read = readWholeFile(path);
    if (!read.bytes) {
        const QString reason = read.reason.isEmpty() ? QString() : QLatin1Char('\n') + read.reason;
        MessageBox(QStringLiteral("Can't open file: ") + path + reason, MessageBoxes::OkOnly);
        return std::nullopt;
    }
    Screen::BusyPointer busy;
    // The disk state is made from the raw bytes, not the decoded text, so it can be compared with
    // the file whatever its encoding.
    ReadFile file {TextFile::decode(*read.bytes), FileChanges::Describe(identity, *read.bytes)};
    return file;
}

void showFile(Document &document, TextBox *text, const QString &path, const ReadFile &file)
{
    Screen::BusyPointer busy;
    document.setCaption(path.toUpper());
    document.setPath(path);
    document.setFormat(file.content.format);
    document.setDiskState(file.diskState);
    text->setText(file.content.text);
    // The breaks go on after the text, since they describe the line breaks that are now in the
    // box.
    LineBreakMarks::SetLineBreaks(text, file.content.breaks, file.content.format.lineBreak);
    // Last, so that the document ends up unmodified whatever the steps above did to the mark.
    document.setModified(false);
}

} // namespace

void DocumentFiles::LoadDocument(const QString &path)
{
    const std::optional<ReadFile> file = readDocumentFile(path);
    if (!file)
        return;
    // A slot is taken only after the read has succeeded, so a failed open leaves no empty window
    // behind.
    frmNotePad *window = SetDocumentTag(AllocateSlot());
    showFile(window->document(), window->Text1, path, *file);
}

bool DocumentFiles::ReadDocument(Document &document, TextBox *text, const QString &path)
{
    const std::optional<ReadFile> file = readDocumentFile(path);
    if (!file)
        return false;
    showFile(document, text, path, *file);
    return true;
}

bool DocumentFiles::ReloadDocument(Document &document, TextBox *text)
{
    return ReadDocument(document, text, document.path());
}

bool DocumentFiles::WriteDocument(Document &document, TextBox *text, const QString &path)
{
    // A copy, which goes back into the document only after a successful write.
    TextFile::Format format = document.format();
    QString error;
    FileChanges::DiskState written;
    {
        // The enclosing block ends the busy pointer before a message box can open.
        Screen::BusyPointer busy;
        const QByteArray bytes
            = TextFile::encode(LineBreakMarks::FileText(text, format.lineBreak), format);
        error = FileReplacement::write(path, bytes);
        if (error.isEmpty())
            written = FileChanges::Describe(path, bytes);
    }
    if (!error.isEmpty()) {
        MessageBox(error, MessageBoxes::OkExclamation);
        return false;
    }
    document.setCaption(path.toUpper());
    document.setPath(path);
    document.setFormat(format);
    document.setDiskState(written);
    document.setModified(false);
    return true;
}
