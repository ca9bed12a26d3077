#include "documents/DocumentFiles.h"

#include "documents/DocumentTable.h"
#include "documents/LineBreakMarks.h"
#include "documents/frmNotePad.h"
#include "platform/desktop/Screen.h"
#include "platform/files/FileReading.h"
#include "platform/files/FileReplacement.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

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
    ReadFile file {TextFile::decode(*read.bytes), FileChanges::Describe(identity, *read.bytes)};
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
    LineBreakMarks::SetLineBreaks(
        document->Text1, file.content.breaks, file.content.format.lineBreak);
    DocStates[document->slot()].Modified = false;
}

} // namespace

void DocumentFiles::LoadDocument(const QString &path)
{
    const std::optional<ReadFile> file = readDocumentFile(path);
    if (!file)
        return;
    showFile(SetDocumentTag(AllocateSlot()), path, *file);
}

bool DocumentFiles::ReloadDocument(frmNotePad *document)
{
    const QString path = document->filePath;
    const std::optional<ReadFile> file = readDocumentFile(path);
    if (!file)
        return false;
    showFile(document, path, *file);
    return true;
}

bool DocumentFiles::WriteDocument(frmNotePad *document, const QString &path)
{
    TextFile::Format format = document->fileFormat;
    QString error;
    FileChanges::DiskState written;
    {
        Screen::BusyPointer busy;
        const QString text = LineBreakMarks::FileText(document->Text1, format.lineBreak);
        const QByteArray bytes = TextFile::encode(text, format);
        // A link is followed only where the document found one; one put in the place of its
        // file is replaced, whatever it leads to.
        const bool foundFile = path == document->filePath && document->diskState.known
            && !document->diskState.identity.isLink;
        error = FileReplacement::write(path, bytes,
            foundFile ? FileReplacement::Links::Replace : FileReplacement::Links::Follow);
        if (error.isEmpty())
            written = FileChanges::Describe(path, bytes);
    }
    if (!error.isEmpty()) {
        // Any open document can be saved from the close prompt: the message names the one.
        MessageBox(error + QLatin1Char('\n') + QDir::toNativeSeparators(path),
            MessageBoxes::OkExclamation);
        return false;
    }
    document->setCaption(path.toUpper());
    document->filePath = path;
    document->fileFormat = format;
    document->diskState = written;
    DocStates[document->slot()].Modified = false;
    return true;
}
