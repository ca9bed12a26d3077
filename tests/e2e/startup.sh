#!/usr/bin/env bash
# The editor starts with its frame and one empty document, and ends through the document's
# File > Exit without asking anything.
source "$(dirname "$0")/lib.sh"

start_editor
eval "$(xdotool getwindowgeometry --shell "$FRAME")"
[ "$WIDTH" -eq 368 ] || fail "frame width $WIDTH, expected 368"
screenshot startup

# The document's menus are on show: Alt+F, X is the document's File > Exit.
xdotool windowactivate --sync "$FRAME" 2>/dev/null || xdotool windowfocus --sync "$FRAME"
keys alt+f x
wait_editor_exit
[ -f "$XDG_CONFIG_HOME/Pelwick.conf" ] && fail "starting and ending wrote settings"
echo "PASS: startup"
