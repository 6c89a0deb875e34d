#!/usr/bin/env bash
# Runs one Qt test on the Wayland platform plugin, under a Weston of its own that it starts and
# stops by process id:  on-wayland.sh TEST [ARGS...]
#
# Weston's headless backend has no seat: no keyboard and no pointer, so no window is ever
# activated and no widget can take the focus, which half of the window tests rely on. Its X11
# backend, inside a private Xvfb, is just as invisible to the machine and has a seat.
set -u

for tool in weston Xvfb; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
plugins=$(/usr/lib/qt6/bin/qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
[ -f "$plugins/platforms/libqwayland-generic.so" ] \
    || { echo "SKIP: Qt's Wayland platform plugin (qt6-wayland) is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-wayland.XXXXXX")
# Weston's socket goes into the runtime folder, and a Unix socket's path holds at most 107
# bytes: a short private folder of /tmp, wherever TMPDIR is.
export XDG_RUNTIME_DIR=$(mktemp -d /tmp/frostelle-wayland.XXXXXX)
xvfb_pid=
weston_pid=
# Stops a process and waits for it; one that has not ended within 10 s is killed.
stop() { # pid
    local i
    kill "$1" 2>/dev/null || return 0
    for i in $(seq 100); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
# Weston first, while its X server is still there: a Weston whose X server went before it spins
# in its repaint for ever and never handles the signal to stop (seen under load, 5 of 100 runs).
cleanup() {
    [ -n "$weston_pid" ] && stop "$weston_pid"
    [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
    rm -rf "$work" "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/private-xvfb.sh"
start_xvfb "$work"

socket=frostelle-wayland
weston --backend=x11-backend.so --no-config \
    --width=1600 --height=1200 --socket="$socket" --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for i in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "weston did not start"; cat "$work/weston.log"; exit 1; }

# Under the sanitizers, no leak check here: Qt's Wayland plugin keeps its display objects to the
# end and is unloaded before LeakSanitizer looks, so their stacks cannot even be named. The same
# tests are leak-checked on the offscreen platform, which runs all of our code they run here.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"

# Qt takes a window whose frame the compositor has not answered within 100 ms for hidden. On a
# loaded machine this Weston is often that slow (dozens of times a run), and Qt 6.4 then drops
# the update request the window has pending when the answer comes: a test waiting for one waits
# in vain, and what it does next meets a window Qt thinks unexposed. Here no window is ever
# hidden, so the rule is switched off (0).
# Only Wayland: no X display for the test to fall back to.
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" QT_WAYLAND_FRAME_CALLBACK_TIMEOUT=0 "$@"
