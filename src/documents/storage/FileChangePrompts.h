#pragma once

#include <QString>

class Document;
class TextBox;

// What the user is asked when another program changed a document's file (FileChanges).
namespace FileChangePrompts {

// Asks before a save overwrites the document's file that another program changed. Returns
// whether to write.
bool MayOverwrite(Document &document, const QString &path);

// Runs when a document window becomes active: a changed file is offered for reloading into
// `text`, the document's text box, or, when the document has changes of its own, the user is
// told.
void CheckOnDisk(Document &document, TextBox *text);

} // namespace FileChangePrompts
