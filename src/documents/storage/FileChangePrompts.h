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
// told. A file that another program deleted leaves the document's text as the only copy: the
// document counts as modified from then on, so that closing it asks, and the user is told.
void CheckOnDisk(Document &document, TextBox *text);

// Marks the document modified when its file is gone: its text is kept as changes are. Returns
// whether it is gone.
bool KeepTextOfGoneFile(Document &document);

} // namespace FileChangePrompts
