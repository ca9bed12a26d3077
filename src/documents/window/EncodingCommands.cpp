/*
 * Supplies the lists of encodings to choose from and carries out the choice on a document.
 * Choosing an encoding or a line break only alters the document's format and marks it modified,
 * leaving the file alone until a save, whereas reopening goes back to the file and replaces the
 * text.
 */
#include "documents/window/EncodingCommands.h"

#include "documents/marks/LineBreakMarks.h"
#include "documents/model/Document.h"
#include "documents/storage/DocumentFiles.h"
#include "platform/widgets/MessageBox.h"

using TextFile::Encoding;

QList<TextFile::Format> EncodingCommands::SaveEncodings()
{
    return {
        {Encoding::Utf8, false},
        {Encoding::Utf8, true},
        {Encoding::Utf16LE, false},
        {Encoding::Utf16LE, true},
        {Encoding::Utf16BE, false},
        {Encoding::Utf16BE, true},
        {Encoding::Utf32LE, true},
        {Encoding::Utf32BE, true},
        {Encoding::Windows1252, false},
    };
}

QList<Encoding> EncodingCommands::ReadEncodings()
{
    return {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE, Encoding::Utf32LE,
        Encoding::Utf32BE, Encoding::Windows1252};
}

// Only the last family added is compared, so the encodings of one family must stand together in
// the available list: A, A, B gives two entries, but A, B, A would give three.
QList<EncodingCommands::Family> EncodingCommands::LegacyFamilies()
{
    QList<Family> families;
    const QList<Encoding> encodings = LegacyEncodings::available();
    for (Encoding encoding : encodings) {
        const LegacyEncodings::Family family = LegacyEncodings::family(encoding);
        if (families.isEmpty() || families.back().family != family)
            families.append({family, {}});
        families.back().encodings.append(encoding);
    }
    return families;
}

void EncodingCommands::ChooseEncoding(Document &document, const TextFile::Format &encoding)
{
    TextFile::Format format = document.format();
    // Picking the format already in force must not mark the document modified.
    if (format.encoding == encoding.encoding && format.byteOrderMark == encoding.byteOrderMark)
        return;
    format.encoding = encoding.encoding;
    format.byteOrderMark = encoding.byteOrderMark;
    document.setFormat(format);
    // The file no longer holds what a save would write.
    document.setModified(true);
}

void EncodingCommands::ChooseLineBreaks(Document &document, TextBox *text, TextFile::LineBreak kind)
{
    TextFile::Format format = document.format();
    // Called ahead of the test because it acts on the text as well as answering; inside the
    // condition, short-circuiting could skip it.
    const bool kindsForgotten = LineBreakMarks::ForgetLineEndKinds(text);
    // A matching kind alone is not enough to stop here: a document with mixed breaks still has to
    // be made uniform, which changes what a save writes.
    if (!kindsForgotten && format.lineBreak == kind && !document.hasMixedLineBreaks())
        return;
    format.lineBreak = kind;
    document.setFormat(format);
    document.setMixedLineBreaks(false);
    document.setModified(true);
}

void EncodingCommands::ReopenWithEncoding(Document &document, TextBox *text, Encoding encoding)
{
    if (document.path().isEmpty())
        return;
    // An unmodified document is read again without a question; any answer but Yes keeps the
    // current text.
    if (document.isModified()
        && MessageBox(QStringLiteral("Reading %1 again loses your changes to it.\n"
                                     "Do you want to reopen it?")
                          .arg(document.path()),
               MessageBoxes::YesNoExclamation)
            != MessageBoxes::Yes)
        return;
    DocumentFiles::ReopenDocument(document, text, encoding);
}
