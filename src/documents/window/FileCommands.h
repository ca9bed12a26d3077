#pragma once

#include <QString>
#include <QStringList>

class Document;
class TextBox;

// The File commands of the frame and the document windows, and the close prompt.
namespace FileCommands {

// The name chosen in the Save dialog, or "" when the user cancelled.
QString AskSaveName(const QString &defaultName);
// Lets the user pick a file and opens it as a new document.
void OpenFromDialog();
// Opens a new, empty, untitled document.
void NewDocument();
// A click on a recent-file entry: reopens the file it names.
void OpenRecentFile(const QString &path);

// Opens a file named from outside the program (its command line, a drop) as File > Open opens
// the file chosen in its dialog, at any size. A file that does not exist yet opens as an empty
// document that is saved to that path. A file that a window shows already, however it is named,
// brings that window forward instead: one window per file (File > Open still opens another).
void OpenNamedFile(const QString &path);
void OpenNamedFiles(const QStringList &paths);
// Opens the files dropped on a window; one elsewhere (an sftp:// address) gets a message, as the
// program reads only the computer's own files.
void OpenDroppedFiles(const QStringList &paths, const QStringList &elsewhere);

// What a save came to: the file written; not written (the write failed, or the user chose not
// to overwrite a file another program changed); or no name chosen in the Save dialog.
enum class Saved { Written, NotWritten, Cancelled };

// Save and Save As of a document whose text is in `text`.
void Save(Document &document, TextBox *text);
Saved SaveAs(Document &document, TextBox *text);
// File > Save All: saves each modified document, in the order of the slots, asking for a name
// through Save As where one has none (its window brought forward first). A cancelled Save dialog
// stops it; a document that could not be written leaves the rest to be saved.
void SaveAll();

// The close request: asks whether to save a modified document. Returns false to refuse.
bool QueryClose(Document &document, TextBox *text);

} // namespace FileCommands
