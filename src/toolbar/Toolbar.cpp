#include "toolbar/Toolbar.h"

void Toolbar::Build(QWidget *) { }
void Toolbar::SetEditButtonsVisible(bool) { }
void Toolbar::OptionsMenuOpened(QAction *) { }
void Toolbar::ToggleToolbar(frmMDI *) { }
void Toolbar::ToggleToolbar(frmNotePad *) { }
