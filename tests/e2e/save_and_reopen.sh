#!/usr/bin/env bash
# Text typed into the first document is saved through the real Save As dialog, the document is
# closed, and the file comes back from the frame's recent-file entry; saving it again writes the
# real (mixed-case) path, not the upper-cased caption.
source "$(dirname "$0")/lib.sh"

NOTE=$E2E_HOME/Note.txt
STORE=$XDG_CONFIG_HOME/Pelwick.conf

# Without a window manager nothing gives the frame back the focus after a dialog.
activate_frame() {
    xdotool windowactivate --sync "$FRAME" 2>/dev/null || xdotool windowfocus --sync "$FRAME"
}

hex() {
    od -An -tx1 "$1" 2>/dev/null | tr -d ' \n'
}

# Whether the file $1 holds the bytes $2 (in hex).
holds() {
    [ "$(hex "$1")" = "$2" ]
}

start_editor
activate_frame
type_text "hello"

# Alt+F, A is the document's File > Save As...; the dialog proposes "Untitled.txt".
keys alt+f a
wait_window "Save As" >/dev/null
keys ctrl+a
type_text "$NOTE"
keys Return
wait_window_gone "Save As"
activate_frame
# A new document ends its line with the platform's break, LF.
wait_until holds "$NOTE" 68656c6c6f0a
screenshot saved
[ "$(hex "$NOTE")" = "68656c6c6f0a" ] || fail "saved bytes: $(od -c "$NOTE")"
wait_until grep -sqxF "RecentFile1=$NOTE" "$STORE"
grep -qxF "RecentFile1=$NOTE" "$STORE" || fail "store: $(cat "$STORE")"

# Alt+F, C closes the document, which is saved; the frame's own File menu then lists the file
# after New, Open, Exit and two separators.
keys alt+f c
keys alt+f Down Down Down Return
screenshot reopened

# Typed at the start of the reopened text, then File > Save without a dialog.
type_text "x "
keys alt+f s
wait_until holds "$NOTE" 782068656c6c6f0a
[ "$(hex "$NOTE")" = "782068656c6c6f0a" ] || fail "after Save: $(od -c "$NOTE")"
[ -e "$(echo "$NOTE" | tr '[:lower:]' '[:upper:]')" ] && fail "Save wrote the upper-cased path"
[ "$(grep -c '^RecentFile' "$STORE")" -eq 1 ] || fail "store: $(cat "$STORE")"

keys alt+f x
wait_editor_exit
echo "PASS: save_and_reopen"
