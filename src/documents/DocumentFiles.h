#pragma once

#include "documents/TextFile.h"

#include <QString>

class QTextDocument;
class TextBox;
class frmNotePad;

// Reading a file into a new document window, and writing a document to a file. They are the only
// code that touches document files.

// Opens the file in a new document window captioned with the upper-cased path, or tells the user
// that it can't be opened.
void LoadDocument(const QString &path);

// Writes the document to `path`, which then names it. A failure is shown to the user and leaves
// the document and any old file as they were; it returns false.
bool WriteDocument(frmNotePad *document, const QString &path);

// Reads the document's file into it again, replacing its text. A file that can't be read is
// reported and leaves the document as it was; it returns false.
bool ReloadDocument(frmNotePad *document);

namespace DocumentFiles {

// Gives the text box's lines the line breaks they were read with (`breaks`, in order). Lines
// split or joined later keep the breaks that remain; a break typed later is a `typed` one.
void SetLineBreaks(
    TextBox *box, const QList<TextFile::LineBreak> &breaks, TextFile::LineBreak typed);

// The text box's text as it goes into the file: each line break in its own characters, and one
// `typed` break at the end unless the text already ends with a line break.
QString FileText(const QTextDocument *document, TextFile::LineBreak typed);

} // namespace DocumentFiles
