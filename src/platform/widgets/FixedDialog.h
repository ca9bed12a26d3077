#pragma once

class QWidget;

// Dialogs of a fixed size that stay on the screen while they are open.
namespace FixedDialog {

// Keeps `dialog` from being minimised. The dialog asks for no minimise button, but some window
// managers (Openbox) give every dialog one; minimised, a dialog that belongs to a window leaves
// nothing to bring it back by, and a modal one leaves the program unusable. It comes straight
// back instead, so the button does nothing.
void refuseMinimising(QWidget *dialog);

} // namespace FixedDialog
