#!/usr/bin/env bash
# Runs one Qt test on the X11 platform plugin, in an Xvfb of its own with openbox managing its
# windows, both started and stopped here by process id:  on-openbox.sh TEST [ARGS...]
set -u
for tool in Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/fXXXXXX)
xvfb_pid=
openbox_pid=
cleanup() {
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../private-xvfb.sh"
start_xvfb "$work"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
# openbox has taken over once the root window names the window manager's check window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
    || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }

# Under the sanitizers, no leak check here: Qt's X11 plugin talks to D-Bus from a thread of its
# own, whose buffers libdbus keeps past the end. The same test is leak-checked on the offscreen
# platform, which runs all of our code it runs here.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"

env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$@"
