#pragma once

class TextBox;
class frmFind;

// The Search menu commands of a document window and the Find dialog they use. Each is given the
// text box of the window it was chosen in, or nullptr when that window has unloaded.
namespace FindCommands {

// Search > Find.
void ShowFind(const TextBox *text);
// Search > Find Next (F3).
void FindNext(const TextBox *text);
// Search > Find Previous (Shift+F3): Find Next the other way.
void FindPrevious(const TextBox *text);
// Search > Replace: the Replace dialog, proposing the selection as the text to find.
void ShowReplace(const TextBox *text);
// Focus arriving in a document's text: keeps a visible Find dialog on top.
void DocumentTextFocused();

// The Find dialog while it is loaded, otherwise nullptr.
frmFind *FindDialog();

} // namespace FindCommands
