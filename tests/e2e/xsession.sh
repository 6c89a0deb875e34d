# Shared by the end-to-end tests: a private X server, the real program in it, and ways to type,
# click and capture. Source it; it cleans up after itself on exit.

e2e_work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-e2e.XXXXXX")
export XDG_RUNTIME_DIR=$e2e_work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
xvfb_pid=
program_pid=

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

e2e_cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$e2e_work"
}
trap e2e_cleanup EXIT

# A server on the first free display number, which it reports itself; screen size optional.
start_x() {
    exec 3>"$e2e_work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1600x1200}x24" -nolisten tcp -noreset >"$e2e_work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local i
    for i in $(seq 100); do
        [ -s "$e2e_work/display" ] && break
        sleep 0.1
    done
    exec 3>&-
    [ -s "$e2e_work/display" ] || { echo "Xvfb did not start"; cat "$e2e_work/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n1 "$e2e_work/display")"
}

# Starts the program and waits for its window; sets $window.
start_program() {
    "$1" >"$e2e_work/program.log" 2>&1 &
    program_pid=$!
    window=
    local i
    for i in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "^Koch'sche Frostelle$" 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "the window did not appear"; cat "$e2e_work/program.log"; exit 1; }
}

alive() { kill -0 "$program_pid" 2>/dev/null; }

# Client size (no window manager: the window is its client area).
window_size() { xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p'; }

# Clicks at a point of the window's client area.
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

spin_edit_point=(30 91) # inside the depth control's editor
button_point=(33 156)   # inside "Zeichnen"

# Replaces the depth control's text by typing and presses "Zeichnen" with the mouse.
type_depth_and_press() {
    click_at "${spin_edit_point[@]}"
    xdotool key --window "$window" ctrl+a BackSpace
    [ -n "$1" ] && xdotool type --window "$window" --delay 5 -- "$1"
    click_at "${button_point[@]}"
}

# Puts text on the clipboard and pastes it into the depth control in place of its text.
paste_depth_and_press() {
    printf '%s' "$1" | xclip -selection clipboard -loops 1 &
    local owner=$!
    sleep 0.2
    click_at "${spin_edit_point[@]}"
    xdotool key --window "$window" ctrl+a BackSpace ctrl+v
    wait "$owner" 2>/dev/null
    click_at "${button_point[@]}"
}

# The program answers: a press draws, its window still has a title.
responsive() { xdotool getwindowname "$window" >/dev/null 2>&1 && alive; }

capture() { import -window "$window" "$1" 2>/dev/null; }

# Pixels that differ between the drawing areas (right of the 65-pixel panel) of two pictures.
drawing_area_difference() {
    local width height
    read -r width height < <(identify -format '%w %h' "$1")
    /usr/bin/convert "$1" -crop "$((width - 65))x${height}+65+0" +repage -depth 8 "$e2e_work/a.png"
    /usr/bin/convert "$2" -crop "$((width - 65))x${height}+65+0" +repage -depth 8 "$e2e_work/b.png"
    compare -metric AE "$e2e_work/a.png" "$e2e_work/b.png" null: 2>&1
}

# Waits until the window's drawing area shows what frostelle-trace paints for this depth at the
# window's current size; fails the check after a few seconds.
expect_drawing() { # trace, depth, what
    local trace=$1 depth=$2 what=$3 size difference=unknown i
    size=$(window_size)
    # Deep pictures come from the collapsed drawing, which the unit tests hold to the same pixels.
    local collapsed=
    [ "$depth" -ge 10 ] && collapsed=--collapsed
    "$trace" --depth "$depth" --client "$size" --outer "$size" $collapsed --png "$e2e_work/expected.png" 2>/dev/null \
        || { fail "$what: frostelle-trace failed"; return; }
    for i in $(seq 50); do
        capture "$e2e_work/shown.png"
        difference=$(drawing_area_difference "$e2e_work/shown.png" "$e2e_work/expected.png")
        [ "$difference" = 0 ] && return
        sleep 0.1
    done
    fail "$what: $difference pixels differ from depth $depth at $size"
    cp "$e2e_work/shown.png" "/tmp/frostelle-e2e-$depth-shown.png"
}
