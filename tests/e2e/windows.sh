#!/usr/bin/env bash
# With a window manager, as users have: the frame, the About box and the Find dialog stand with
# their outer top-left at their design points, message boxes appear over the frame (also right
# after a file dialog), and Ctrl+F4 closes the active document.
source "$(dirname "$0")/lib.sh"

FRAME_NAME="Tarmicon MDI Text Editor"

# Waits until the window manager has framed window $1.
wait_framed() {
    for _ in $(seq 100); do
        xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = ' && return 0
        sleep 0.1
    done
    fail "window $1 got no frame"
}

# Checks that window $1 (called $2) has its outer top-left at $3, $4.
expect_outer_top_left() {
    wait_framed "$1"
    local edges
    read -r -a edges <<<"$(outer_edges "$1")"
    [ "${edges[0]} ${edges[1]}" = "$3 $4" ] ||
        fail "the $2's outer top-left is ${edges[0]}, ${edges[1]}, expected $3, $4"
}

# Prints the centre "x y" of window $1's outer edges.
centre() {
    local edges
    read -r -a edges <<<"$(outer_edges "$1")"
    echo "$(((edges[0] + edges[2]) / 2)) $(((edges[1] + edges[3]) / 2))"
}

# Checks that window $1 (called $2) comes to stand centred over the frame, within a few pixels.
expect_over_frame() {
    wait_framed "$1"
    local box frame dx dy
    for _ in $(seq 30); do
        read -r -a box <<<"$(centre "$1")"
        read -r -a frame <<<"$(centre "$FRAME")"
        dx=$((box[0] - frame[0])) dy=$((box[1] - frame[1]))
        [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ] && return 0
        sleep 0.1
    done
    fail "the $2 is centred at ${box[*]}, the frame at ${frame[*]}"
}

# The id of the window named $1 other than the frame, waiting up to 10 s.
wait_other_window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "$FRAME" | head -n 1 ||
            true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    fail "no second window named '$1'"
}

activate_frame() {
    xdotool windowactivate --sync "$FRAME" 2>/dev/null || xdotool windowfocus --sync "$FRAME"
    sleep 0.3
}

start_window_manager
start_editor
activate_frame
expect_outer_top_left "$FRAME" frame 175 162

# Help > About (Help has no access key: from Options), closed again with Ok.
keys alt+o Right Right Return
ABOUT=$(wait_window About)
expect_outer_top_left "$ABOUT" "About box" 207 178
xdotool mousemove --window "$ABOUT" 140 272 click 1
wait_window_gone About

activate_frame
keys alt+s f
FIND=$(wait_window Find)
expect_outer_top_left "$FIND" "Find dialog" 256 174
keys alt+F4
wait_window_gone Find

# A new document with text in it: Ctrl+F4 asks about the change, over the frame.
activate_frame
keys alt+f n
type_text "abc"
keys ctrl+F4
PROMPT=$(wait_other_window "$FRAME_NAME")
expect_over_frame "$PROMPT" "close prompt"
keys alt+n
sleep 0.5
xdotool search --onlyvisible --name "^$FRAME_NAME\$" | grep -vxq "$FRAME" &&
    fail "the close prompt is still there"

# A file too large to open, chosen in the Open dialog: the message shows over the frame, though
# no window is active once the dialog has gone.
head -c 70000 /dev/zero | tr '\0' 'x' >"$E2E_HOME/big.txt"
activate_frame
keys alt+f o
wait_window Open >/dev/null
keys ctrl+a
type_text "$E2E_HOME/big.txt"
keys Return
MESSAGE=$(wait_window MDI)
expect_over_frame "$MESSAGE" "message after the Open dialog"
sleep 1
screenshot message-after-dialog
keys Return
wait_window_gone MDI

# Two more documents, cascaded, then the File menu open.
activate_frame
keys alt+f n
keys alt+f n
keys alt+w c
sleep 0.5
screenshot cascade
keys alt+f
sleep 1
screenshot file-menu
keys Escape Escape

keys alt+f x
wait_editor_exit
echo "PASS: windows"
