#!/usr/bin/env bash
# Openbox gives every dialog a minimise button, whatever the dialog asks for, and minimising a
# dialog there minimises the window it belongs to as well. The Find dialog and the message boxes
# come straight back, so the button does nothing; the toolbar at 150 % is screenshot on the way.
source "$(dirname "$0")/lib.sh"

# Prints the WM_STATE of window $1: Normal or Iconic.
wm_state() {
    xprop -id "$1" WM_STATE | sed -n 's/^[[:space:]]*window state: //p'
}

# Whether windows $@ are all shown (WM_STATE Normal).
all_shown() {
    local window
    for window in "$@"; do
        [ "$(wm_state "$window")" = Normal ] || return 1
    done
}

command -v xrdb >/dev/null || { echo "SKIP: xrdb is not installed"; exit 77; }
start_window_manager
printf 'Xft.dpi: 144\n' | xrdb -nocpp -merge
start_editor
xdotool windowactivate --sync "$FRAME"
screenshot toolbar-150

keys alt+s f
FIND=$(wait_window Find)
xdotool windowminimize "$FIND"
sleep 0.5
wait_until all_shown "$FIND" "$FRAME"
all_shown "$FIND" "$FRAME" || fail "minimising the Find dialog left it or the frame minimised"

# A message box: the close question of a changed document.
keys Escape
xdotool windowactivate --sync "$FRAME"
keys x ctrl+F4
# It has the frame's caption: the one window of that name that is not the frame.
BOX=
for _ in $(seq 50); do
    BOX=$(xdotool search --onlyvisible --name "^Tarmicon MDI Text Editor\$" | grep -vx "$FRAME" | head -n 1 || true)
    [ -n "$BOX" ] && break
    sleep 0.1
done
[ -n "$BOX" ] || fail "the close question did not show"
xdotool windowminimize "$BOX"
sleep 0.5
wait_until all_shown "$BOX" "$FRAME"
all_shown "$BOX" "$FRAME" || fail "minimising the message box left it or the frame minimised"
screenshot message-box
# No: the document closes unsaved.
xdotool windowactivate --sync "$BOX"
keys n
xdotool windowactivate --sync "$FRAME"
keys alt+f x
wait_editor_exit
echo "PASS: dialogs_stay_up"
