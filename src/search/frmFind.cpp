#include "search/frmFind.h"

void FindCommands::ShowFind(frmNotePad *) { }
void FindCommands::FindNext(frmNotePad *) { }
void FindCommands::DocumentTextFocused() { }
