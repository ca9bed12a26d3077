#!/usr/bin/env bash
# The Find dialog is a window of its own: focus arriving in the document's text brings it back
# above the frame, and ending the program through File > Exit closes it too.
source "$(dirname "$0")/lib.sh"

# Of the two windows named $1 and $2, the names in stacking order, topmost first.
stacking() {
    xwininfo -root -children | sed -n 's/^ *0x[0-9a-f]* "\([^"]*\)".*/\1/p' |
        grep -Fx -e "$1" -e "$2"
}

# Whether the window named $1 is above the one named $2.
above() {
    [ "$(stacking "$1" "$2" | head -n 1)" = "$1" ]
}

start_editor
xdotool windowfocus --sync "$FRAME"
keys alt+s f
wait_window "Find" >/dev/null
[ "$(stacking Find "Tarmicon MDI Text Editor" | head -n 1)" = Find ] ||
    fail "the Find dialog did not open above the frame"

# Without a window manager nothing restacks the windows but the program itself.
xdotool windowraise "$FRAME"
wait_until above "Tarmicon MDI Text Editor" Find
[ "$(stacking Find "Tarmicon MDI Text Editor" | head -n 1)" = "Tarmicon MDI Text Editor" ] ||
    fail "the frame could not be raised above the dialog"
xdotool windowfocus --sync "$FRAME"
wait_until above Find "Tarmicon MDI Text Editor"
[ "$(stacking Find "Tarmicon MDI Text Editor" | head -n 1)" = Find ] ||
    fail "focus in the document left the Find dialog below the frame"
screenshot find-dialog

keys alt+f x
wait_editor_exit
echo "PASS: find_dialog"
