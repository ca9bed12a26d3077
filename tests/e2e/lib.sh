#!/usr/bin/env bash
# Shared steps of the real-window scenarios. Each scenario starts its own Xvfb display and has an
# isolated home, so no settings leak in or out and suites running at once never share a screen.
set -euo pipefail

PELWICK=${1:?usage: scenario.sh path/to/pelwick}
E2E_HOME=$(mktemp -d)
export HOME=$E2E_HOME
export XDG_CONFIG_HOME=$E2E_HOME/.config
export XDG_RUNTIME_DIR=$E2E_HOME/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
EDITOR_PID=
WM_PID=
XVFB_PID=

cleanup() {
    [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$E2E_HOME"
}
trap cleanup EXIT

# Starts Xvfb on a display number it picks itself (-displayfd: the server takes a free number,
# locks it and writes it once it accepts clients), so two servers never race for one number.
start_x_server() {
    local number=$E2E_HOME/display
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" 2>"$E2E_HOME/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        if grep -q '^[0-9][0-9]*$' "$number" 2>/dev/null; then
            export DISPLAY=:$(cat "$number")
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "FAIL: Xvfb did not start: $(cat "$E2E_HOME/xvfb.log")" >&2
    exit 1
}

fail() {
    echo "FAIL: $*" >&2
    [ -n "${E2E_SHOTS:-}" ] && screenshot "failure-$(basename "$0" .sh)"
    exit 1
}

start_x_server

# Starts openbox, as users have a window manager, and waits until it manages the screen. A
# scenario that needs one and finds no openbox installed is skipped (exit code 77).
start_window_manager() {
    command -v openbox >/dev/null || { echo "SKIP: openbox is not installed"; exit 77; }
    openbox --sm-disable >/dev/null 2>&1 &
    WM_PID=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "the window manager did not start"
}

# Prints "left top right bottom": the outer edges of window $1 (client plus the window
# manager's frame) on the screen.
outer_edges() {
    local x y w h l r t b extents
    eval "$(xwininfo -id "$1" | sed -n \
        -e 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/x=\1/p' \
        -e 's/^ *Absolute upper-left Y: *\(-*[0-9]*\)/y=\1/p' \
        -e 's/^ *Width: *\([0-9]*\)/w=\1/p' -e 's/^ *Height: *\([0-9]*\)/h=\1/p')"
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
    [ -n "$extents" ] || extents="0 0 0 0"
    read -r l r t b <<<"$extents"
    echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}

# Starts the editor in the background and waits for its frame to be mapped.
start_editor() {
    (cd "$E2E_HOME" && exec "$PELWICK") &
    EDITOR_PID=$!
    FRAME=$(wait_window "Tarmicon MDI Text Editor")
}

# Prints the id of the visible window whose name is exactly $1, waiting up to 10 s.
wait_window() {
    local name=$1 id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window named '$name'"
}

# Waits until no visible window is named exactly $1.
wait_window_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "window '$1' is still there"
}

# Polls the command "$@" until it succeeds, for up to 10 s. It never fails itself: the check
# that follows it says what is wrong.
wait_until() {
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 0
}

# Sends keys (xdotool key names) to the focused window. The program takes them in order, so
# the next keys need no pause; a check of their effect waits for it with wait_until.
keys() {
    xdotool key --delay 60 "$@"
}

type_text() {
    xdotool type --delay 20 "$1"
}

# Waits up to 10 s for the editor to end and checks that it ended cleanly.
wait_editor_exit() {
    for _ in $(seq 100); do
        if ! kill -0 "$EDITOR_PID" 2>/dev/null; then
            wait "$EDITOR_PID" || fail "the editor exited with status $?"
            EDITOR_PID=
            return 0
        fi
        sleep 0.1
    done
    fail "the editor did not end"
}

# Saves a screenshot of the whole screen as $E2E_SHOTS/$1.png when E2E_SHOTS is set.
screenshot() {
    [ -n "${E2E_SHOTS:-}" ] || return 0
    mkdir -p "$E2E_SHOTS"
    # xwd leaves menus and message boxes black (they use a visual of their own); import does not.
    import -window root "$E2E_SHOTS/$1.png" 2>/dev/null ||
        xwd -root -silent | convert xwd:- "$E2E_SHOTS/$1.png" 2>/dev/null ||
        xwd -root -silent -out "$E2E_SHOTS/$1.xwd"
}
