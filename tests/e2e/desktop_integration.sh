#!/usr/bin/env bash
# What the desktop around the editor reads of it, on a session bus of its own with the
# accessibility bus: a screen reader (at-spi) hears the status bar's fields as their texts; under
# GNOME, where Qt shows the GTK file dialog, its "All Files" lists files without a dot, and Save
# As leaves in the desktop's recent list only the file it wrote, not the name typed without its
# extension. Skipped (77) where the GTK platform theme, at-spi or its Python binding is missing.
if [ -z "${E2E_SESSION_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
    E2E_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

launcher=$(ls /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher 2>/dev/null | head -n 1 || true)
[ -n "$launcher" ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
ls /usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so >/dev/null 2>&1 ||
    { echo "SKIP: qt6-gtk-platformtheme is not installed"; exit 77; }

"$launcher" --launch-immediately &
LAUNCHER_PID=$!
trap 'kill "$LAUNCHER_PID" 2>/dev/null || true; cleanup' EXIT
start_window_manager

# The program in a folder of its own beside files without a dot: the first file dialog opens in
# the program's folder.
PROGRAM_DIR=$E2E_HOME/program
mkdir -p "$PROGRAM_DIR"
cp "$PELWICK" "$PROGRAM_DIR/pelwick"
printf 'read me\n' >"$PROGRAM_DIR/README"
printf 'all:\n' >"$PROGRAM_DIR/Makefile"
printf 'one\ntwo\nthe third line of the note, forty characters\n' >"$PROGRAM_DIR/three.txt"
export XDG_DATA_HOME=$E2E_HOME/data
(cd "$E2E_HOME" && XDG_CURRENT_DESKTOP=GNOME QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    exec "$PROGRAM_DIR/pelwick" "$PROGRAM_DIR/three.txt") &
EDITOR_PID=$!
FRAME=$(wait_window "Tarmicon MDI Text Editor")
xdotool windowactivate --sync "$FRAME" 2>/dev/null || xdotool windowfocus --sync "$FRAME"

# What at-spi reads of the editor: the status bar's fields, or the Open dialog's file list once
# its filter is "All Files".
read_accessible() {
    /usr/bin/python3 - "$1" <<'PYTHON'
import sys
import time

import pyatspi


def find(node, role, found, depth=0):
    try:
        if node.getRoleName() == role:
            found.append(node)
        if depth < 24:
            for i in range(node.childCount):
                find(node.getChildAtIndex(i), role, found, depth + 1)
    except Exception:
        pass
    return found


# The program shows twice on the bus under the GTK theme: Qt's widgets, and GTK's for its dialog.
# (An application still coming onto the bus can fail the walk over the desktop: tried again.)
def editor():
    for _ in range(50):
        try:
            found = [a for a in pyatspi.Registry.getDesktop(0)
                     if a is not None and "pelwick" in (a.name or "").lower()]
        except Exception:
            found = []
        if found:
            return found
        time.sleep(0.2)
    sys.exit("no pelwick on the accessibility bus")


applications = editor()
if sys.argv[1] == "status":
    for application in applications:
        for bar in find(application, "status bar", []):
            for i in range(bar.childCount):
                field = bar.getChildAtIndex(i)
                print(f"{field.name}|{field.description}")
else:
    windows = [a.getChildAtIndex(i) for a in applications for i in range(a.childCount)]
    dialog = next(w for w in windows if w.name == "Open")
    filters = find(dialog, "combo box", [])[0]
    items = filters.getChildAtIndex(0)
    names = [items.getChildAtIndex(i).name.strip() for i in range(items.childCount)]
    print("filters:" + "|".join(names))
    filters.querySelection().selectChild(names.index("All Files"))
    time.sleep(1.5)
    for cell in find(dialog, "table cell", []):
        print("file:" + cell.name)
PYTHON
}

# The caret on line 3, column 40: the status bar's fields are read as their texts.
keys ctrl+End Up Home
xdotool key --delay 20 $(printf 'Right %.0s' $(seq 39))
sleep 0.5
status=$(read_accessible status 2>&1)
grep -qx 'Ln 3, Col 40|Caret position' <<<"$status" || fail "at-spi read the caret field as: $status"
grep -qx 'UTF-8|Encoding' <<<"$status" || fail "at-spi read the encoding field as: $status"
screenshot status-bar

# The GTK dialog's "All Files" lists README and Makefile.
keys ctrl+o
wait_window "Open" >/dev/null
sleep 1
listed=$(read_accessible files 2>&1)
screenshot gtk-open-all-files
grep -qx 'filters:Text Files|All Files' <<<"$listed" || fail "the dialog's filters: $listed"
grep -qx 'file:README' <<<"$listed" || fail "All Files does not list README: $listed"
grep -qx 'file:Makefile' <<<"$listed" || fail "All Files does not list Makefile: $listed"
keys Escape
wait_window_gone "Open"

# Save As "mynote" writes mynote.txt; the desktop's list holds that, and no "mynote".
xdotool windowactivate --sync "$FRAME" 2>/dev/null || xdotool windowfocus --sync "$FRAME"
keys ctrl+shift+s
wait_window "Save As" >/dev/null
sleep 1
keys ctrl+a
type_text mynote
keys Return
wait_until test -f "$PROGRAM_DIR/mynote.txt"
[ -f "$PROGRAM_DIR/mynote.txt" ] || fail "Save As wrote no mynote.txt"
# The toolkit writes its copy of the list a quarter of a second after its change.
sleep 2
list=$XDG_DATA_HOME/recently-used.xbel
grep -q "href=\"file://$PROGRAM_DIR/mynote.txt\"" "$list" || fail "the desktop's list lacks mynote.txt"
grep -q "href=\"file://$PROGRAM_DIR/mynote\"" "$list" && fail "the desktop's list holds the name that is no file"
echo "PASS: desktop_integration"
