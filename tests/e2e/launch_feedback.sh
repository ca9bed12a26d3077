#!/usr/bin/env bash
# A launcher that starts the editor while it runs (DESKTOP_STARTUP_ID set) hears that the launch
# is over: the later start hands its file over and shows no window, so the running frame sends
# the startup-notification "remove" message for it.
source "$(dirname "$0")/lib.sh"

command -v xev >/dev/null || { echo "SKIP: xev is not installed"; exit 77; }
printf 'alpha\n' > "$E2E_HOME/a.txt"
XEV_PID=
trap '[ -n "$XEV_PID" ] && kill "$XEV_PID" 2>/dev/null; cleanup' EXIT

unset DESKTOP_STARTUP_ID
start_editor
xev -root -event property >"$E2E_HOME/root-events" 2>&1 &
XEV_PID=$!
sleep 0.5

(cd "$E2E_HOME" && DESKTOP_STARTUP_ID="e2e-launcher-1_TIME0" exec "$PELWICK" a.txt) &
SECOND_PID=$!
wait "$SECOND_PID" || fail "the second start exited with status $?"
[ "$(xdotool search --onlyvisible --name '^Tarmicon MDI Text Editor$' | wc -l)" -eq 1 ] ||
    fail "the second start opened a frame of its own"

launch_ended() {
    grep -q '_NET_STARTUP_INFO_BEGIN' "$E2E_HOME/root-events"
}
wait_until launch_ended
launch_ended || fail "no startup-notification message reached the root window"
echo "PASS: launch_feedback"
