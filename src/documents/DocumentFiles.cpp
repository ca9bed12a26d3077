#include "documents/DocumentFiles.h"

#include "documents/DocumentTable.h"
#include "documents/LineBreakMarks.h"
#include "documents/frmNotePad.h"
#include "platform/FileReading.h"
#include "platform/FileReplacement.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/TextBox.h"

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

} // namespace

void DocumentFiles::LoadDocument(const QString &path)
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
