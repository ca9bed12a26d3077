#include "documents/EditCommands.h"

void EditCommands::CutSelection() { }
void EditCommands::CopySelection() { }
void EditCommands::PasteClipboard() { }
void EditCommands::Delete() { }
void EditCommands::SelectAll() { }
void EditCommands::InsertTimeDate(frmNotePad *) { }
