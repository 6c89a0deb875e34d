# Shared by the end-to-end tests: a private X server and session bus with the accessibility bus,
# the real program in them, its controls found through its accessible tree, and ways to type,
# click and capture. A script sources this file, calls e2e_begin PROGRAM TRACE [SCREEN], runs its
# checks (each failure through `fail`) and ends with e2e_end "what was checked". Everything
# started here is stopped by its process id on exit.

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Debian's interpreter, which has pyatspi; the first python3 on PATH may be another one.
e2e_python=/usr/bin/python3
at_spi_bus_launcher=/usr/libexec/at-spi-bus-launcher

e2e_work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-e2e.XXXXXX")
# A Unix socket's path holds at most 107 bytes, and dbus-daemon takes at most 99: the session
# bus, the accessibility bus (in the runtime folder) and anything else that listens get a short
# private folder of /tmp, wherever TMPDIR and so the work folder are (a clone in a deep folder, a
# Debian root below the build folder).
e2e_sockets=$(mktemp -d /tmp/frostelle-bus.XXXXXX)
export XDG_RUNTIME_DIR=$e2e_sockets
e2e_root_mounts=()
failures=0
xvfb_pid=
bus_pid=
launcher_pid=
manager_pid=
program_pid=
window=

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

e2e_cleanup() {
    local pid point
    for pid in "$program_pid" "$manager_pid" "$launcher_pid" "$bus_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    for point in "${e2e_root_mounts[@]}"; do
        umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null
    done
    rm -rf "$e2e_work" "$e2e_sockets"
}
trap e2e_cleanup EXIT

# Waits, polling, until a command succeeds: poll SECONDS COMMAND...
poll() {
    local seconds=$1 i
    shift
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

# What the tests need from the desktop; without it they cannot run (scripts/install-deps
# installs all of it).
e2e_requires() {
    local tool missing=()
    for tool in Xvfb xdotool xclip xwininfo xprop import compare identify dbus-daemon dbus-send \
        "$at_spi_bus_launcher" "$e2e_python"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    "$e2e_python" -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "SKIP: missing ${missing[*]} (scripts/install-deps installs them)"
        exit 77
    fi
}

# A server on the first free display number, which it reports itself; screen size optional.
start_x() {
    exec 3>"$e2e_work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1600x1200}x24" -nolisten tcp -noreset >"$e2e_work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    poll 10 test -s "$e2e_work/display" || { echo "Xvfb did not start"; cat "$e2e_work/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n1 "$e2e_work/display")"
}

# A window manager on that server: start_window_manager COMMAND [ARGUMENT...] (openbox, say).
# Returns once it has taken over the screen, which it announces through _NET_SUPPORTING_WM_CHECK
# on the root window. It keeps its settings and caches in a home of its own.
start_window_manager() {
    mkdir -p "$e2e_work/manager-home"
    HOME=$e2e_work/manager-home XDG_CONFIG_HOME=$e2e_work/manager-home/.config \
        XDG_CACHE_HOME=$e2e_work/manager-home/.cache "$@" >"$e2e_work/manager.log" 2>&1 &
    manager_pid=$!
    poll 10 window_manager_running || { echo "$1 did not start"; cat "$e2e_work/manager.log"; exit 1; }
}

window_manager_running() {
    kill -0 "$manager_pid" 2>/dev/null \
        && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# A session bus of our own, and on it the accessibility bus that screen readers and test tools
# reach the program's accessible tree through.
start_bus() {
    dbus-daemon --session --fork --nopidfile --address="unix:path=$e2e_sockets/bus" \
        --print-address=4 --print-pid=5 4>"$e2e_work/bus.address" 5>"$e2e_work/bus.pid" \
        2>"$e2e_work/bus.log" || { echo "the session bus did not start"; cat "$e2e_work/bus.log"; exit 1; }
    bus_pid=$(head -n1 "$e2e_work/bus.pid")
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$e2e_work/bus.address")
    "$at_spi_bus_launcher" --launch-immediately >"$e2e_work/at-spi.log" 2>&1 &
    launcher_pid=$!
    poll 10 bus_has org.a11y.Bus || { echo "the accessibility bus did not start"; cat "$e2e_work/at-spi.log"; exit 1; }
}

# A program in a Debian root (chroot) reaches the session's buses by the same addresses as here:
# share_sockets_with_root ROOT binds the sockets' folder to its own path inside ROOT, until the
# session ends.
share_sockets_with_root() {
    mkdir -p "$1$e2e_sockets" && mount --bind "$e2e_sockets" "$1$e2e_sockets" || return 1
    e2e_root_mounts+=("$1$e2e_sockets")
}

bus_has() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# Starts the program with its accessible tree on the bus (as when a screen reader runs), waits
# for its window and finds its controls; sets $window.
start_program() {
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$1" >"$e2e_work/program.log" 2>&1 &
    program_pid=$!
    poll 30 find_window || { echo "the window did not appear"; cat "$e2e_work/program.log"; exit 1; }
    locate_controls
}

# Both the process and the title: xdotool takes either by default, and mutter 44 and later
# (Debian 13's) frame each window in a window of its own helper's that bears the same title.
find_window() {
    window=$(xdotool search --all --onlyvisible --pid "$program_pid" --name "^Koch'sche Frostelle$" 2>/dev/null | head -n1)
    [ -n "$window" ]
}

# e2e_begin PROGRAM TRACE [SCREEN]: sets $program and $trace, starts the desktop and the program.
e2e_begin() {
    program=$1
    trace=$2
    e2e_requires
    start_x "${3:-}"
    start_bus
    start_program "$program"
}

# The last check of every script, the summary and the exit status.
e2e_end() {
    alive || fail "the program died"
    if [ "$failures" -eq 0 ]; then
        echo "all $1 passed"
    else
        echo "$failures $1 failed"
    fi
    exit $((failures > 0))
}

alive() { kill -0 "$program_pid" 2>/dev/null; }

# A window of the program's own beside its main one: an open menu or dialog. A menu can take a
# while to open under the address sanitizer beside other tests: wait for it, not for a time.
popup_shown() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | grep -qvx "$window"; }
no_popup_shown() { ! popup_shown; }

# The depth field's context menu as a screen reader reads it out: opened with the right button
# over the field with its whole text selected, its items' names read through AT-SPI into
# $field_menu, joined by "|", and closed again.
read_field_menu() {
    field_menu=
    click_control depth-editor
    xdotool key --window "$window" ctrl+a
    xdotool click 3
    poll 30 popup_shown || { fail "the depth field's context menu did not open"; return 1; }
    field_menu=$("$e2e_python" "$e2e_dir/atspi-check.py" --pid "$program_pid" menu | paste -sd '|')
    xdotool key Escape
    poll 30 no_popup_shown || fail "Escape did not close the depth field's context menu"
}

# The window on the screen as the X server has it: x y width height of the client window, frame
# excluded.
window_geometry() {
    xwininfo -id "$window" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# Client size WxH (the X window the program draws into).
window_size() {
    local x y w h
    read -r x y w h < <(window_geometry)
    echo "${w}x${h}"
}

# The outer frame, "x y width height" on the screen: the window and the frame a window manager
# puts around it, if any.
frame_geometry() {
    local x y w h left=0 right=0 top=0 bottom=0 extents
    read -r x y w h < <(window_geometry)
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ,)
    [ -n "$extents" ] && read -r left right top bottom <<<"$extents"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# Outer size WxH.
outer_size() {
    local x y w h
    read -r x y w h < <(frame_geometry)
    echo "${w}x${h}"
}

# Where the controls are, in screen pixels: control_rect[name] and control_centre[name] ("x y"),
# for the names below; panel_right is the panel's right edge from the window's left. Qt's scale
# (screen pixels per Qt pixel) is learnt at the first call, when the window has the size Qt gave
# it; later calls wait until the program has taken the window's current size.
declare -A control_rect control_centre
e2e_scale=
# The tree can take long to appear or to follow a resize under the address sanitizer beside
# other tests: up to 60 s, in looks of 5 s, each with the window's size as the X server has it
# then (the program may have asked for a size that the server or the window manager gives it
# only after the look began).
locate_controls() {
    local key x y w h wx wy ww wh scale=() deadline=$((SECONDS + 60))
    [ -n "$e2e_scale" ] && scale=(--scale "$e2e_scale")
    while :; do
        read -r wx wy ww wh < <(window_geometry)
        "$e2e_python" "$e2e_dir/controls.py" --pid "$program_pid" --window "$wx" "$wy" "$ww" "$wh" \
            "${scale[@]}" --wait 5 window panel depth depth-editor depth-up depth-down draw \
            >"$e2e_work/controls" 2>"$e2e_work/controls.log" && break
        if ((SECONDS >= deadline)); then
            cat "$e2e_work/controls.log"
            echo "the controls were not found"
            cat "$e2e_work/program.log"
            exit 1
        fi
        sleep 1
    done
    while read -r key x y w h; do
        if [ "$key" = scale ]; then
            e2e_scale=$x
            continue
        fi
        control_rect[$key]="$x $y $w $h"
        control_centre[$key]="$((x + w / 2)) $((y + h / 2))"
    done <"$e2e_work/controls"
    read -r x y w h <<<"${control_rect[panel]}"
    panel_right=$((x + w - wx))
}

# Clicks at a point of the screen.
click_at() { xdotool mousemove --sync "$1" "$2" click 1; }

# Clicks a control found by locate_controls, at its centre.
click_control() {
    local x y
    read -r x y <<<"${control_centre[$1]}"
    click_at "$x" "$y"
}

# Resizes the window, waits until the program has the new size and finds the controls again.
resize_window() {
    xdotool windowsize --sync "$window" "$1" "$2"
    locate_controls
}

# Replaces the depth control's text by typing and presses "Zeichnen" with the mouse.
type_depth_and_press() {
    click_control depth-editor
    xdotool key --window "$window" ctrl+a BackSpace
    [ -n "$1" ] && xdotool type --window "$window" --delay 5 -- "$1"
    click_control draw
}

# Puts text on the clipboard and pastes it into the depth control in place of its text.
paste_depth_and_press() {
    printf '%s' "$1" | xclip -selection clipboard -loops 1 &
    local owner=$!
    sleep 0.2
    click_control depth-editor
    xdotool key --window "$window" ctrl+a BackSpace ctrl+v
    wait "$owner" 2>/dev/null
    click_control draw
}

# The program answers: a press draws, its window still has a title.
responsive() { xdotool getwindowname "$window" >/dev/null 2>&1 && alive; }

capture() { import -window "$window" "$1" 2>/dev/null; }

# Pixels that differ between the drawing areas (right of the panel) of two pictures of the
# window; a message instead when their sizes differ (a window partly off the screen, say).
drawing_area_difference() {
    local sizes area="[100000x100000+${panel_right}+0]"
    sizes=($(identify -format '%wx%h ' "$1" "$2"))
    if [ "${sizes[0]}" != "${sizes[1]}" ]; then
        echo "pictures of ${sizes[0]} and ${sizes[1]}"
        return
    fi
    /usr/bin/compare -metric AE "$1$area" "$2$area" null: 2>&1
}

# What frostelle-trace paints for a press at this depth in the window's current size: trace_png
# DEPTH FILE.
trace_png() {
    local size outer collapsed=
    size=$(window_size)
    outer=$(outer_size)
    # Deep pictures come from the collapsed drawing, which the unit tests hold to the same pixels.
    [ "$1" -ge 10 ] && collapsed=--collapsed
    "$trace" --depth "$1" --client "$size" --outer "$outer" --panel "$panel_right" $collapsed \
        --png "$2" 2>/dev/null
}

# Waits until the window's drawing area shows the picture FILE; fails the check after a while.
expect_picture() { # file, what
    local difference=unknown deadline=$((SECONDS + 20))
    while ((SECONDS < deadline)); do
        capture "$e2e_work/shown.png"
        difference=$(drawing_area_difference "$e2e_work/shown.png" "$1")
        [ "$difference" = 0 ] && return 0
        sleep 0.1
    done
    # Kept for a look after the run, under a name of its own: the desktop tests run side by side.
    local evidence
    evidence=$(mktemp "${TMPDIR:-/tmp}/frostelle-e2e-shown-XXXXXX.png")
    cp "$e2e_work/shown.png" "$evidence"
    fail "$2: $difference pixels differ at $(window_size) (shown: $evidence)"
    return 1
}

# Waits until the window's drawing area shows what frostelle-trace paints for this depth at the
# window's current size; fails the check after a while.
expect_drawing() { # depth, what
    trace_png "$1" "$e2e_work/expected.png" || { fail "$2: frostelle-trace failed"; return 1; }
    expect_picture "$e2e_work/expected.png" "$2 (depth $1)"
}
