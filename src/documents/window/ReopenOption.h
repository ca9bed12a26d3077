#pragma once

class QAction;
class QMenu;

// Options > Reopen Documents at Start, in the frame's Options menu and every document window's:
// whether the files open at a normal exit open again at the next start. Off until the user turns
// it on; kept in the settings store in a section of its own.
namespace ReopenOption {

bool IsOn();
void SetOn(bool on);

// Adds the item, after a separator, at the end of `options`; its check follows the setting
// whenever the menu drops down.
QAction *AddMenuItem(QMenu *options);

} // namespace ReopenOption
