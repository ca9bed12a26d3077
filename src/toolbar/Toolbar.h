#pragma once

class QAction;
class QWidget;
class frmMDI;
class frmNotePad;

// The toolbar strip's five picture buttons and showing or hiding the strip.
namespace Toolbar {

// Puts the five buttons (imgFileNewButton ... imgPasteButton) and their hidden picture holders
// (the same names ending in Up and Dn) on the frame's strip.
void Build(QWidget *picToolbar);

// Shows or hides the Cut, Copy and Paste buttons together.
void SetEditButtonsVisible(bool visible);

// The Options menu dropping down: its Toolbar item's check follows the strip's visibility.
void OptionsMenuOpened(QAction *mnuOToolbar);

// Options > Toolbar of the frame or of a document window, run after the checkable item has
// inverted its own check mark: the strip shows exactly when that item is now checked, and a
// document window's choice is copied to the frame's item too.
void ToggleToolbar(frmMDI *window);
void ToggleToolbar(frmNotePad *window);

} // namespace Toolbar
