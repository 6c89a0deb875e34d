#!/usr/bin/env bash
# Run by on-wayland.sh: without WAYLAND_DISPLAY the window opens on a compositor at Wayland's
# default socket, wayland-0, as libwayland connects to it, instead of frostelle refusing to start.
#   on-wayland.sh default-wayland.sh FROSTELLE
set -u
program=$1
ln -s "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/wayland-0" || exit 1
env -u WAYLAND_DISPLAY timeout 3 "$program" -platform wayland
status=$?
# Still open when the time is up.
[ "$status" -eq 124 ] && exit 0
echo "frostelle -platform wayland ended with status $status instead of keeping the window open"
exit 1
