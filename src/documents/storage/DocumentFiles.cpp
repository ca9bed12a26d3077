#include "documents/storage/DocumentFiles.h"

#include "documents/codec/ContentDigest.h"
#include "documents/marks/LineBreakMarks.h"
#include "documents/model/Document.h"
#include "documents/recovery/LeftBackups.h"
#include "platform/desktop/DesktopRecent.h"
#include "platform/desktop/FileNames.h"
#include "platform/desktop/Screen.h"
#include "platform/files/FileReading.h"
#include "platform/files/FileReplacement.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QCoreApplication>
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
        return {std::nullopt, FileReading::notAFile(path)};
    Screen::BusyPointer busy;
    return FileReading::readAll(path);
}

// Whether the user lets the save write `written` instead of the document's encoding, where its
// text holds what that encoding can't.
bool mayChangeEncoding(const Document &document, const TextFile::Format &written)
{
    // A mark the encoding has is added without a question (before a text that begins with
    // U+FEFF, which would be taken for the mark otherwise).
    if (written.encoding == document.format().encoding)
        return true;
    const QString prompt = QStringLiteral("The text holds characters that %1 can't hold.\n"
                                          "Do you want to save it as %2 instead?")
                               .arg(document.encodingName(), TextFile::encodingName(written));
    return MessageBox(prompt, MessageBoxes::OkCancelExclamation) == MessageBoxes::Ok;
}

// Whether the user lets the save write stray bytes that an edit put side by side, where they make
// a UTF-8 character and so would read back as that.
bool mayJoinStrayBytes(const Document &document, const TextBox *text)
{
    if (document.format().encoding != TextFile::Encoding::Utf8
        || !LineBreakMarks::WasGivenStrayBytes(text)
        || !TextFile::strayBytesMeet(LineBreakMarks::FileText(text, document.format().lineBreak)))
        return true;
    const QString prompt = QCoreApplication::translate("DocumentFiles",
        "Some bytes that are no characters of %1 now stand side by side, where together they are "
        "one: read again, the file shows that character instead of the bytes.\n"
        "Do you want to save it anyway?")
                               .arg(document.encodingName());
    return MessageBox(prompt, MessageBoxes::OkCancelExclamation) == MessageBoxes::Ok;
}

// The file's content as it is written: in UTF-8, which holds any text, a piece at a time, so the
// whole text is never copied out of the text box (for a big file, the larger part of a save's
// time); in other encodings from the whole text, which may not fit them. Both digest the content
// as it goes and note whether it mixes kinds of line breaks.
class FileContent
{
public:
    FileContent(const TextBox *text, const TextFile::Format &format)
        : m_text(text)
        , m_format(format)
    { }

    // The text encoded in the other encodings, which may make it UTF-8 instead.
    void encodeWhole()
    {
        const QString fileText = LineBreakMarks::FileText(m_text, m_format.lineBreak);
        m_whole = TextFile::encode(fileText, m_format);
        m_mixedLineBreaks = TextFile::mixesLineBreaks(fileText);
    }

    void write(const std::function<void(QByteArrayView)> &put)
    {
        m_digest = ContentDigest();
        const auto digestAndPut = [this, &put](QByteArrayView bytes) {
            m_digest.add(bytes);
            put(bytes);
        };
        if (m_whole) {
            digestAndPut(*m_whole);
            return;
        }
        TextFile::Utf8Pieces pieces(m_format.byteOrderMark, digestAndPut);
        m_mixedLineBreaks = LineBreakMarks::TakeFileText(
            m_text, m_format.lineBreak, [&pieces](QStringView piece) { pieces.append(piece); });
        m_format.byteOrderMark = pieces.byteOrderMark();
    }

    const TextFile::Format &format() const { return m_format; }
    bool mixesLineBreaks() const { return m_mixedLineBreaks; }
    quint64 digest() const { return m_digest.result(); }

private:
    const TextBox *m_text;
    TextFile::Format m_format;
    std::optional<QByteArray> m_whole;
    bool m_mixedLineBreaks = false;
    ContentDigest m_digest;
};

} // namespace

std::optional<DocumentFiles::FileText> DocumentFiles::ReadFileText(const QString &path)
{
    // Every way to read a file ends here: the recent list, the session and a reload too.
    if (!FileNames::isUsable(path)) {
        MessageBox(FileNames::unusableText(path), MessageBoxes::OkOnly);
        return std::nullopt;
    }
    // A save of the file that was cut short may have left its old content: offered first.
    LeftBackups::Offer(path);
    // Taken before reading, so that a change made while the file is read shows later.
    const FileIdentity identity = FileIdentity::of(path);
    const FileReading::Content read = readWholeFile(path);
    if (!read.bytes) {
        const QString reason = read.reason.isEmpty() ? QString() : QLatin1Char('\n') + read.reason;
        MessageBox(QStringLiteral("Can't open file: ") + path + reason, MessageBoxes::OkOnly);
        return std::nullopt;
    }
    Screen::BusyPointer busy;
    FileText file {*read.bytes, std::nullopt, {}, FileChanges::Describe(identity, *read.bytes)};
    // Most of a big file's decoding waits until its beginning is on screen.
    if (file.bytes.size() > TextBox::LoadInStepsAbove)
        file.runs = TextFile::LineRuns::of(file.bytes);
    if (!file.runs)
        file.content = TextFile::decode(file.bytes);
    return file;
}

void DocumentFiles::ShowFileText(
    Document &document, TextBox *text, const QString &path, FileText file)
{
    Screen::BusyPointer busy;
    document.setCaption(path.toUpper());
    document.setPath(path);
    document.setDiskState(file.diskState);
    if (file.runs) {
        document.setFormat(file.runs->format());
        document.setMixedLineBreaks(file.runs->mixesLineBreaks());
        // The runs hold the bytes alone now, so they can let them go as they decode them.
        file.bytes.clear();
        LineBreakMarks::SetText(text, std::move(*file.runs));
    } else {
        document.setFormat(file.content.format);
        document.setMixedLineBreaks(TextFile::mixesLineBreaks(file.content.breaks));
        LineBreakMarks::SetText(
            text, file.content.text, file.content.breaks, file.content.format.lineBreak);
    }
    document.setModified(false);
    DesktopRecent::Add(path);
}

bool DocumentFiles::ReadDocument(Document &document, TextBox *text, const QString &path)
{
    std::optional<FileText> file = ReadFileText(path);
    if (!file)
        return false;
    ShowFileText(document, text, path, std::move(*file));
    return true;
}

bool DocumentFiles::ReloadDocument(Document &document, TextBox *text)
{
    return ReadDocument(document, text, document.path());
}

bool DocumentFiles::WriteDocument(Document &document, TextBox *text, const QString &path)
{
    if (!FileNames::isUsable(path)) {
        MessageBox(FileNames::unsavableText(path), MessageBoxes::OkExclamation);
        return false;
    }
    FileContent content(text, document.format());
    QString error;
    FileChanges::DiskState written;
    {
        Screen::BusyPointer busy;
        if (content.format().encoding != TextFile::Encoding::Utf8) {
            content.encodeWhole();
            if (!mayChangeEncoding(document, content.format()))
                return false;
        } else if (!mayJoinStrayBytes(document, text)) {
            return false;
        }
        // A link is followed only where the document found one; one put in the place of its
        // file is replaced, whatever it leads to.
        const bool foundFile = path == document.path() && document.diskState().known
            && !document.diskState().identity.isLink;
        error = FileReplacement::write(
            path, [&content](const auto &put) { content.write(put); },
            foundFile ? FileReplacement::Links::Replace : FileReplacement::Links::Follow);
        if (error.isEmpty())
            written = FileChanges::Describe(path, content.digest());
    }
    if (!error.isEmpty()) {
        // Any open document can be saved from the close prompt: the message names the one.
        MessageBox(error + QLatin1Char('\n') + QDir::toNativeSeparators(path),
            MessageBoxes::OkExclamation);
        return false;
    }
    document.setCaption(path.toUpper());
    document.setPath(path);
    document.setFormat(content.format());
    document.setMixedLineBreaks(content.mixesLineBreaks());
    document.setDiskState(written);
    document.setModified(false);
    DesktopRecent::Add(path);
    return true;
}

bool DocumentFiles::ReopenDocument(Document &document, TextBox *text, TextFile::Encoding encoding)
{
    const QString path = document.path();
    std::optional<FileText> file = ReadFileText(path);
    if (!file)
        return false;
    TextFile::Format named;
    named.encoding = encoding;
    std::optional<TextFile::Content> content;
    {
        Screen::BusyPointer busy;
        content = TextFile::decodeAs(file->bytes, encoding);
    }
    if (!content) {
        MessageBox(QStringLiteral("Can't read %1 as %2: its bytes are not whole characters of that "
                                  "encoding.")
                       .arg(path, TextFile::encodingName(named)),
            MessageBoxes::OkExclamation);
        return false;
    }
    file->runs.reset();
    file->content = std::move(*content);
    ShowFileText(document, text, path, std::move(*file));
    return true;
}
