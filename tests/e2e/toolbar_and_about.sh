#!/usr/bin/env bash
# The toolbar buttons press and release on screen, Options > Toolbar hides and shows the strip,
# and the About box opens from Help, starts the browser from its link and its picture, and
# closes with Ok.
source "$(dirname "$0")/lib.sh"

# A stand-in browser first on PATH that writes its argument count and arguments, one a line.
BROWSER_ARGS=$E2E_HOME/browser-arguments
mkdir -p "$E2E_HOME/bin"
# Each start also adds a line to $BROWSER_STARTS.
BROWSER_STARTS=$E2E_HOME/browser-starts
cat >"$E2E_HOME/bin/iexplore.exe" <<EOF
#!/bin/sh
echo started >>"$BROWSER_STARTS"
printf '%s\n' "\$#" "\$@" >"$BROWSER_ARGS.tmp" && mv "$BROWSER_ARGS.tmp" "$BROWSER_ARGS"
EOF
chmod +x "$E2E_HOME/bin/iexplore.exe"
export PATH=$E2E_HOME/bin:$PATH

# Prints the colour of pixel ($2, $3) of window $1 as "r,g,b" (from an xwd dump, 32 bits a pixel).
pixel() {
    local dump=$E2E_HOME/window.xwd
    xwd -id "$1" -silent -out "$dump"
    local header
    read -r -a header <<<"$(od -An -tu4 --endian=big -N 80 "$dump" | tr -s ' \n' ' ')"
    local header_size=${header[0]} byte_order=${header[7]} bits=${header[11]}
    local bytes_per_line=${header[12]} colours=${header[19]}
    [ "$bits" -eq 32 ] || fail "xwd dump with $bits bits a pixel"
    local offset=$((header_size + colours * 12 + $3 * bytes_per_line + $2 * 4))
    local b
    read -r -a b <<<"$(od -An -tu1 -j "$offset" -N 4 "$dump")"
    if [ "$byte_order" -eq 0 ]; then
        echo "${b[2]},${b[1]},${b[0]}"
    else
        echo "${b[1]},${b[2]},${b[3]}"
    fi
}

# Whether pixel ($2, $3) of window $1 is $4.
pixel_is() {
    [ "$(pixel "$1" "$2" "$3")" = "$4" ]
}

# Waits for pixel ($1, $2) of the frame to turn $3, then checks it.
expect_pixel() {
    wait_until pixel_is "$FRAME" "$1" "$2" "$3"
    local got
    got=$(pixel "$FRAME" "$1" "$2")
    [ "$got" = "$3" ] || fail "pixel $1,$2 of the frame is $got, expected $3 ($4)"
}

# Whether the toolbar strip is hidden: the New button's highlight or border is gone.
toolbar_hidden() {
    [ "$(pixel "$FRAME" $((NEW_LEFT + 3)) $((TOP + 1)))" != "$WHITE" ] ||
        [ "$(pixel "$FRAME" $((NEW_LEFT + 5)) "$TOP")" != "$BLACK" ]
}

# Whether the browser has been started with the arguments $1 (one a line).
browser_started_with() {
    [ "$(cat "$BROWSER_ARGS" 2>/dev/null)" = "$1" ]
}

WHITE=255,255,255
BLACK=0,0,0
DARK_GREY=128,128,128
CYAN=0,255,255

# The status bar off, so that the frame is the design's client area below its menu bar.
printf '[View]\nStatusBar=0\n' >"$XDG_CONFIG_HOME/Pelwick.conf"
start_editor
xdotool windowactivate --sync "$FRAME" 2>/dev/null || xdotool windowfocus --sync "$FRAME"
eval "$(xdotool getwindowgeometry --shell "$FRAME")"
# The client area below the menu bar is 233 pixels high; the strip's border is one pixel.
MENU_BAR=$((HEIGHT - 233))
TOP=$((MENU_BAR + 1))
NEW_LEFT=1
CUT_LEFT=$((1 + 56))

# Released: black top border, white highlight one pixel in.
expect_pixel $((NEW_LEFT + 5)) "$TOP" "$BLACK" "New button's border"
expect_pixel $((NEW_LEFT + 3)) $((TOP + 1)) "$WHITE" "New button released"
expect_pixel $((CUT_LEFT + 3)) $((TOP + 1)) "$WHITE" "Cut button released"
screenshot frame-with-toolbar

# Pressed: the dark-grey line; dragged off: released again; back on: pressed.
xdotool mousemove --window "$FRAME" $((NEW_LEFT + 12)) $((TOP + 11)) mousedown 1
expect_pixel $((NEW_LEFT + 3)) $((TOP + 1)) "$DARK_GREY" "New button pressed"
screenshot new-button-pressed
xdotool mousemove --window "$FRAME" $((NEW_LEFT + 12)) $((TOP + 60))
expect_pixel $((NEW_LEFT + 3)) $((TOP + 1)) "$WHITE" "New button dragged off"
xdotool mousemove --window "$FRAME" $((NEW_LEFT + 10)) $((TOP + 10))
expect_pixel $((NEW_LEFT + 3)) $((TOP + 1)) "$DARK_GREY" "New button dragged back on"
xdotool mousemove --window "$FRAME" $((NEW_LEFT + 12)) $((TOP + 60)) mouseup 1
expect_pixel $((NEW_LEFT + 3)) $((TOP + 1)) "$WHITE" "New button released off it"

# Options > Toolbar hides the strip, and again shows it.
xdotool mousemove --window "$FRAME" 200 150
keys alt+o t
wait_until toolbar_hidden
toolbar_hidden || fail "the toolbar is still there after Options > Toolbar"
screenshot toolbar-hidden
keys alt+o t
expect_pixel $((NEW_LEFT + 3)) $((TOP + 1)) "$WHITE" "toolbar shown again"

# Help > About: Help has no access key, so go there from Options.
keys alt+o Right Right Return
ABOUT=$(wait_window About)
eval "$(xdotool getwindowgeometry --shell "$ABOUT")"
[ "$WIDTH" -eq 354 ] && [ "$HEIGHT" -eq 293 ] || fail "About box is ${WIDTH}x$HEIGHT, expected 354x293"
# Drawn once its title label shows its cyan background.
wait_until pixel_is "$ABOUT" 2 2 "$CYAN"
screenshot about

# The web address (Label2) and the picture (Picture1) start the browser with the address.
for target in "136 196" "296 232"; do
    rm -f "$BROWSER_ARGS"
    xdotool mousemove --window "$ABOUT" $target click 1
    wait_until browser_started_with "$(printf '1\nhttp://tarmicon.example/')"
    [ "$(cat "$BROWSER_ARGS" 2>/dev/null)" = "$(printf '1\nhttp://tarmicon.example/')" ] ||
        fail "clicking at $target started the browser with '$(cat "$BROWSER_ARGS" 2>/dev/null)'"
done

# Dragging the picture shows its drag icon and starts nothing. The program takes mouse events
# in order: once a click on the web address after the drag has started the browser, the drag's
# release has been handled too, and the browser must have been started only that once.
rm -f "$BROWSER_ARGS" "$BROWSER_STARTS"
xdotool mousemove --window "$ABOUT" 280 228 mousedown 1
for step in 5 10 20 30 40; do
    xdotool mousemove --sync --window "$ABOUT" $((280 - step)) $((228 - step))
done
screenshot about-dragging-picture
xdotool mouseup 1
xdotool mousemove --window "$ABOUT" 136 196 click 1
wait_until browser_started_with "$(printf '1\nhttp://tarmicon.example/')"
[ "$(wc -l <"$BROWSER_STARTS")" -eq 1 ] || fail "dragging the picture started the browser"
wait_window About >/dev/null

# Ok hides and unloads the box.
xdotool mousemove --window "$ABOUT" 140 272 click 1
wait_window_gone About

xdotool mousemove --window "$FRAME" 200 150
xdotool windowactivate --sync "$FRAME" 2>/dev/null || xdotool windowfocus --sync "$FRAME"
keys alt+f x
wait_editor_exit
echo "PASS: toolbar_and_about"
