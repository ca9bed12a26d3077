#!/usr/bin/env bash
# The editor starts with its frame and one empty document, and ends through the document's
# File > Exit without asking anything.
source "$(dirname "$0")/lib.sh"

start_editor
eval "$(xdotool getwindowgeometry --shell "$FRAME")"
[ "$WIDTH" -eq 368 ] || fail "frame width $WIDTH, expected 368"
# The window manager is offered the icon at every size it is drawn in, not the 32-pixel one alone:
# _NET_WM_ICON is, for each picture, its width and height and then its pixels.
icons=$(xprop -id "$FRAME" -len 4000000 -notype -f _NET_WM_ICON 32c _NET_WM_ICON |
    sed 's/^[^=]*= //' | tr -d ' \n' | tr ',' '\n' |
    awk 'BEGIN { at = 1 } NR == at { width = $1 } NR == at + 1 { print width "x" $1; at += 2 + width * $1 }' |
    sort -n | tr '\n' ' ')
[ "$icons" = "16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 " ] ||
    fail "window icon sizes: $icons"
screenshot startup

# The document's menus are on show: Alt+F, X is the document's File > Exit.
xdotool windowactivate --sync "$FRAME" 2>/dev/null || xdotool windowfocus --sync "$FRAME"
keys alt+f x
wait_editor_exit
[ -f "$XDG_CONFIG_HOME/Pelwick.conf" ] && fail "starting and ending wrote settings"
echo "PASS: startup"
