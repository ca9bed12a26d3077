#!/usr/bin/env bash
# On a desktop set to 125 % (the X resource Xft.dpi at 120) every window grows with its fonts:
# the About box is a quarter larger than at 100 %, as its texts are.
source "$(dirname "$0")/lib.sh"

command -v xrdb >/dev/null || { echo "SKIP: xrdb is not installed"; exit 77; }
# After the window manager: Xvfb starts afresh, resources gone, when its last client leaves.
start_window_manager
printf 'Xft.dpi: 120\n' | xrdb -nocpp -merge
start_editor
xdotool windowactivate --sync "$FRAME"

# Help > About: Help has no access key, so go there from Options.
keys alt+o Right Right Return
ABOUT=$(wait_window About)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$ABOUT")"
# 354 x 293 pixels at 100 %.
[ "$WIDTH" -ge 441 ] && [ "$WIDTH" -le 444 ] && [ "$HEIGHT" -ge 365 ] && [ "$HEIGHT" -le 368 ] ||
    fail "the About box is ${WIDTH}x$HEIGHT at 125 %, expected about 443x366"
screenshot about-125

keys Escape
wait_window_gone About
xdotool windowactivate --sync "$FRAME"
keys alt+f x
wait_editor_exit
echo "PASS: scaled_screen"
