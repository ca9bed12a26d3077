#pragma once

class QAction;
class QWidget;

// The toolbar strip's five picture buttons and showing or hiding the strip.
namespace Toolbar {

// What the five buttons run, left to right.
struct Commands
{
    void (*fileNew)();
    void (*fileOpen)();
    void (*cut)();
    void (*copy)();
    void (*paste)();
};

// Puts the five buttons (imgFileNewButton ... imgPasteButton) and their hidden picture holders
// (the same names ending in Up and Dn) on the frame's strip, which the calls below then show and
// hide. `frameItem` is the frame's Options > Toolbar item, which follows a document window's.
void Build(QWidget *picToolbar, QAction *frameItem, const Commands &commands);

// Shows or hides the Cut, Copy and Paste buttons together.
void SetEditButtonsVisible(bool visible);

// The Options menu dropping down: its Toolbar item's check follows the strip's visibility.
void OptionsMenuOpened(QAction *mnuOToolbar);

// Options > Toolbar of the frame or of a document window, run after the checkable item has
// inverted its own check mark: the strip shows exactly when that item is now checked, and a
// document window's choice is copied to the frame's item too.
void ToggleToolbar(QAction *mnuOToolbar);

} // namespace Toolbar

// Whether the Cut, Copy and Paste buttons were hidden when the last document closed.
extern bool EditButtonsHidden;
