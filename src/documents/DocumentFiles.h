#pragma once

#include "documents/TextFile.h"

#include <QString>

class Document;
class TextBox;

// Reading a file into a document, and writing a document to a file. They are the only code that
// touches document files. A document's text lives in its text box, which they are given beside it.
namespace DocumentFiles {

// Opens the file in a new document window captioned with the upper-cased path, or tells the user
// that it can't be opened.
void LoadDocument(const QString &path);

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
