#pragma once

class frmNotePad;

// The Search menu commands of a document window and the Find dialog they use.
namespace FindCommands {

// Search > Find.
void ShowFind(frmNotePad *document);
// Search > Find Next (F3).
void FindNext(frmNotePad *document);
// Focus arriving in a document's text: keeps a visible Find dialog on top.
void DocumentTextFocused();

} // namespace FindCommands
