#pragma once

#include <QString>

class frmNotePad;

// Reading a file into a new document window, and writing a document to a file. They are the only
// code that touches document files.
namespace DocumentFiles {

// Opens the file in a new document window captioned with the upper-cased path, or tells the user
// that it can't be opened.
void LoadDocument(const QString &path);

// Writes the document to `path`, which then names it. A failure is shown to the user and leaves
// the document and any old file as they were; it returns false.
bool WriteDocument(frmNotePad *document, const QString &path);

// Reads the document's file into it again, replacing its text. A file that can't be read is
// reported and leaves the document as it was; it returns false.
bool ReloadDocument(frmNotePad *document);

} // namespace DocumentFiles
