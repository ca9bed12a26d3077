#!/usr/bin/env bash
# Under a window manager the Find dialog stays above the frame, however often the user clicks
# into the document's text.
source "$(dirname "$0")/lib.sh"

# Whether window $1 is stacked above window $2 (decimal ids), as the window manager says.
above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g')
    local position=0 first=-1 second=-1 id
    for id in $order; do
        [ $((id)) -eq "$1" ] && first=$position
        [ $((id)) -eq "$2" ] && second=$position
        position=$((position + 1))
    done
    [ "$first" -ge 0 ] && [ "$second" -ge 0 ] && [ "$first" -gt "$second" ]
}

start_window_manager
start_editor
xdotool windowactivate --sync "$FRAME"
keys alt+s f
FIND=$(wait_window Find)
wait_until above "$FIND" "$FRAME"
above "$FIND" "$FRAME" || fail "the Find dialog did not open above the frame"

# Two clicks into the document's text, a little apart, each activating the frame.
eval "$(xdotool getwindowgeometry --shell "$FRAME")"
for click in 1 2; do
    xdotool mousemove --window "$FRAME" $((30 + 20 * click)) $((HEIGHT - 40)) click 1
    sleep 0.5
    above "$FIND" "$FRAME" || fail "click $click into the text put the frame above the Find dialog"
done
screenshot find-dialog-after-clicks

keys alt+f x
wait_editor_exit
echo "PASS: find_dialog_above_frame"
