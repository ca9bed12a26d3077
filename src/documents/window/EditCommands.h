#pragma once

class TextBox;

// The Edit commands. Cut, Copy, Paste and Select All act on the text box of the frame's active
// document, Delete on the control that has the focus, Time/Date on the window it was chosen in.
// The toolbar's edit buttons call Cut, Copy and Paste too.
namespace EditCommands {

void CutSelection();
void CopySelection();
void PasteClipboard();

void Delete();
void SelectAll();
void InsertTimeDate(TextBox *text);

} // namespace EditCommands
