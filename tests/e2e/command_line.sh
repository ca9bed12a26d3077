#!/usr/bin/env bash
# Files named on the command line open in one frame; a later start hands its file to that frame,
# which comes to the front with the file active, and ends at once.
source "$(dirname "$0")/lib.sh"

printf 'alpha\n' > "$E2E_HOME/a.txt"
printf 'beta\n' > "$E2E_HOME/b.txt"
printf 'gamma\n' > "$E2E_HOME/c.txt"
OTHER_PID=
trap '[ -n "$OTHER_PID" ] && kill "$OTHER_PID" 2>/dev/null; cleanup' EXIT

content_is() {
    [ "$(cat "$1")" = "$2" ]
}

# The window manager carries out the running frame's request to be activated. (Without one, X
# refuses the request, which is older than the last focus change.)
start_window_manager

(cd "$E2E_HOME" && exec "$PELWICK" a.txt b.txt) &
EDITOR_PID=$!
FRAME=$(wait_window "Tarmicon MDI Text Editor")
xdotool windowactivate --sync "$FRAME"
screenshot two-files

# The last file is the active document; the window list of the File menu reaches the first.
type_text "B"
keys ctrl+s
wait_until content_is "$E2E_HOME/b.txt" "Bbeta"
content_is "$E2E_HOME/b.txt" "Bbeta" || fail "b.txt holds: $(cat "$E2E_HOME/b.txt")"
keys alt+f 1
type_text "A"
keys ctrl+s
wait_until content_is "$E2E_HOME/a.txt" "Aalpha"
content_is "$E2E_HOME/a.txt" "Aalpha" || fail "a.txt holds: $(cat "$E2E_HOME/a.txt")"

# Another window covers the frame and has the focus when the second start comes.
xlogo -geometry 1024x768+0+0 &
OTHER_PID=$!
OTHER=$(wait_window "xlogo")
xdotool windowactivate --sync "$OTHER"
[ "$(xdotool getactivewindow)" = "$OTHER" ] || fail "the other window did not get the focus"

(cd "$E2E_HOME" && exec "$PELWICK" c.txt) &
SECOND_PID=$!
for _ in $(seq 50); do
    kill -0 "$SECOND_PID" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$SECOND_PID" 2>/dev/null && fail "the second start is still running after 5 s"
wait "$SECOND_PID" || fail "the second start exited with status $?"
kill -0 "$EDITOR_PID" 2>/dev/null || fail "the first frame has gone"
[ "$(xdotool search --onlyvisible --name '^Tarmicon MDI Text Editor$' | wc -l)" -eq 1 ] ||
    fail "more than one frame"

# The frame has the focus again, with C.TXT active.
frame_active() {
    [ "$(xdotool getactivewindow)" = "$FRAME" ]
}
wait_until frame_active
frame_active || fail "the frame did not become the active window"
screenshot handed-over
type_text "C"
keys ctrl+s
wait_until content_is "$E2E_HOME/c.txt" "Cgamma"
content_is "$E2E_HOME/c.txt" "Cgamma" || fail "c.txt holds: $(cat "$E2E_HOME/c.txt")"

# A name that is not UTF-8 is refused by name, and no lookalike appears; a name of 255 bytes
# opens and saves.
LATIN1_NAME=$(printf 'caf\351.txt')
printf 'real\n' > "$E2E_HOME/$LATIN1_NAME"
LONG_NAME=$(printf 'n%.0s' $(seq 251)).txt
printf 'long\n' > "$E2E_HOME/$LONG_NAME"
(cd "$E2E_HOME" && exec "$PELWICK" "$LATIN1_NAME" "$LONG_NAME") &
THIRD_PID=$!
wait "$THIRD_PID" || fail "the third start exited with status $?"
MESSAGE=$(wait_window "MDI")
screenshot name-not-utf8
xdotool windowactivate --sync "$MESSAGE"
keys Return
wait_window_gone "MDI"
[ "$(cat "$E2E_HOME/$LATIN1_NAME")" = "real" ] || fail "the file with the Latin-1 name changed"
[ "$(find "$E2E_HOME" -maxdepth 1 -name 'caf*' | wc -l)" -eq 1 ] || fail "a lookalike file appeared"
frame_active || xdotool windowactivate --sync "$FRAME"
type_text "L"
keys ctrl+s
wait_until content_is "$E2E_HOME/$LONG_NAME" "Llong"
content_is "$E2E_HOME/$LONG_NAME" "Llong" || fail "the 255-byte name holds: $(cat "$E2E_HOME/$LONG_NAME")"

keys alt+f x
wait_editor_exit
echo "PASS: command_line"
