#pragma once

class QAction;
class QWidget;
class frmMDI;
class frmNotePad;

// The toolbar strip's five picture buttons and showing or hiding the strip.
namespace Toolbar {

// Puts the buttons and their picture holders on the frame's strip.
void Build(QWidget *picToolbar);

// Shows or hides the Cut, Copy and Paste buttons together.
void SetEditButtonsVisible(bool visible);

// The Options menu dropping down: its Toolbar item's check follows the strip's visibility.
void OptionsMenuOpened(QAction *mnuOToolbar);

// Options > Toolbar of the frame or of a document window.
void ToggleToolbar(frmMDI *window);
void ToggleToolbar(frmNotePad *window);

} // namespace Toolbar
