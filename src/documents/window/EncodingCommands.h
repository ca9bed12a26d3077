#pragma once

#include "documents/codec/LegacyEncodings.h"
#include "documents/codec/TextFile.h"

#include <QList>

class Document;
class TextBox;

// The Options menu's choices of how a document goes into its file: the encoding and the line
// breaks of the next save, and reading the file again in an encoding the user names.
namespace EncodingCommands {

// The encodings a document can be saved in, each with or without its byte-order mark. (UTF-32
// goes with its mark only: without one nothing tells it from other bytes when it is read again.)
QList<TextFile::Format> SaveEncodings();
// The encodings a file can be read in again; a byte-order mark of that encoding is taken off.
QList<TextFile::Encoding> ReadEncodings();

// The legacy code pages, beside those: each family with its encodings, in the order of the
// menus. A document is saved in them and read again in them alike.
struct Family
{
    LegacyEncodings::Family family;
    QList<TextFile::Encoding> encodings;
};
QList<Family> LegacyFamilies();

// The next save writes the document in `encoding` (its byte-order mark as that says).
void ChooseEncoding(Document &document, const TextFile::Format &encoding);

// Every CR LF, LF and CR line break of the document becomes one of `kind`, as typed ones do.
void ChooseLineBreaks(Document &document, TextBox *text, TextFile::LineBreak kind);

// Reads the document's file again in `encoding`, after asking when that would lose changes.
void ReopenWithEncoding(Document &document, TextBox *text, TextFile::Encoding encoding);

} // namespace EncodingCommands
