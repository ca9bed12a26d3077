#pragma once

#include "documents/codec/TextFile.h"
#include "documents/model/FileChanges.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Document;
class TextBox;

// Reading a file into a document, and writing a document to a file. They are the only code that
// touches document files. A document's text lives in its text box, which they are given beside it.
namespace DocumentFiles {

// A file's text as it was read for a document: decoded whole, or, for a big file, decoded as the
// text box takes it in.
struct FileText
{
    QByteArray bytes;
    std::optional<TextFile::LineRuns> runs;
    TextFile::Content content;
    FileChanges::DiskState diskState;
};

// The file's text, or nothing (the user told) when it can't be read. A backup that a save cut
// short left beside the file is offered first.
std::optional<FileText> ReadFileText(const QString &path);
// Puts what was read into the document and its text box, which the file then names.
void ShowFileText(Document &document, TextBox *text, const QString &path, FileText file);

// Reads the file at `path` into the document and its text box, which the file then names. A file
// that can't be read is reported and leaves both as they were; it returns false.
bool ReadDocument(Document &document, TextBox *text, const QString &path);

// Writes the document to `path`, which then names it. A failure is shown to the user and leaves
// the document and any old file as they were; it returns false.
bool WriteDocument(Document &document, TextBox *text, const QString &path);

// Reads the document's file into it again, replacing its text. A file that can't be read is
// reported and leaves the document as it was; it returns false.
bool ReloadDocument(Document &document, TextBox *text);

// Reads the document's file into it again in `encoding`, as the user chose. A file that can't be
// read, or that is no text of that encoding, is reported and leaves the document as it was; it
// returns false.
bool ReopenDocument(Document &document, TextBox *text, TextFile::Encoding encoding);

} // namespace DocumentFiles
