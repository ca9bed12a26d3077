#include "documents/DocumentFiles.h"

#include "documents/DocumentTable.h"
#include "documents/LineBreakMarks.h"
#include "documents/frmNotePad.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/TextBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <optional>
#include <system_error>

namespace {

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
