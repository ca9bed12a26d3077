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

// Save and Save As of a document whose text is in `text`.
void Save(Document &document, TextBox *text);
void SaveAs(Document &document, TextBox *text);

// The close request: asks whether to save a modified document. Returns false to refuse.
bool QueryClose(Document &document, TextBox *text);

} // namespace FileCommands
