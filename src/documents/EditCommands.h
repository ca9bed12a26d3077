#pragma once

class frmNotePad;

// The Edit commands. Cut, Copy and Paste act on the active control of the frame's active
// document; the toolbar's edit buttons call them too.
namespace EditCommands {

void CutSelection();
void CopySelection();
void PasteClipboard();

void Delete();
void SelectAll();
void InsertTimeDate(frmNotePad *document);

} // namespace EditCommands
