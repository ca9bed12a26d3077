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

} // namespace

void DocumentFiles::LoadDocument(const QString &path)
{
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
    LineBreakMarks::SetLineBreaks(document->Text1, content.breaks, content.format.lineBreak);
    DocStates[slot].Modified = false;
}

bool DocumentFiles::WriteDocument(frmNotePad *document, const QString &path)
{
    TextFile::Format format = document->fileFormat;
    QString error;
    {
        Screen::BusyPointer busy;
        const QString text = LineBreakMarks::FileText(document->Text1, format.lineBreak);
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
