#!/usr/bin/env bash
# The tests' desktop started from a work folder whose path is 150 characters long, as a clone in
# a deep folder or the Debian root below the build folder gives it. A Unix socket's path holds at
# most 107 bytes and dbus-daemon takes at most 99, so whatever listens must do so in a short
# folder of its own, not below the work folder.
#   long-path.sh session FROSTELLE ON_WAYLAND DEFAULT_WAYLAND
#       the session bus, the accessibility bus, the X server and the program's accessible tree
#       (xsession.sh), then Weston and the program on it (on-wayland.sh)
#   long-path.sh root
#       a chroot below that folder, as install-in-debian.sh makes one, reaches both buses
set -u
mode=$1
top=$(mktemp -d /tmp/frostelle-long.XXXXXX)
long=$top/$(printf 'd%.0s' $(seq $((150 - ${#top} - 1))))
mkdir "$long"
cd "$long" || exit 1
[ ${#long} -eq 150 ] || { echo "FAIL: the work folder is ${#long} characters long"; exit 1; }
if [ "$mode" = root ]; then
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: a chroot needs root"; exit 77; }
    command -v chroot >/dev/null || { echo "SKIP: chroot is not installed"; exit 77; }
    fake_root=$long/root
    mkdir -p "$fake_root/tmp"
    export TMPDIR=$fake_root/tmp
else
    export TMPDIR=$long
fi

source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
# The session's own clean-up undoes its mounts into the root before anything is removed.
trap 'e2e_cleanup; rm -rf --one-file-system "$top"' EXIT
e2e_requires

# A socket the session listens on: short enough, in /tmp, outside the long folder, a socket.
expect_short_socket() { # what, path
    if [ -z "$2" ]; then
        fail "$1: no socket path"
    elif [ ${#2} -gt 99 ] || [[ $2 != /tmp/* ]] || [[ $2 == "$top"/* ]]; then
        fail "$1: $2 (${#2} characters) is not in a short folder of /tmp of its own"
    elif [ ! -S "$2" ]; then
        fail "$1: $2 is no socket"
    fi
}
socket_of() { sed -n 's/^unix:path=\([^,]*\).*/\1/p' <<<"$1"; }

start_x
start_bus
accessibility_bus=$(dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress | sed -n 's/^ *string "\(.*\)"$/\1/p')
expect_short_socket "the session bus" "$(socket_of "$DBUS_SESSION_BUS_ADDRESS")"
expect_short_socket "the accessibility bus" "$(socket_of "$accessibility_bus")"
# Xvfb's own, in /tmp/.X11-unix.
expect_short_socket "the X server" "/tmp/.X11-unix/X${DISPLAY#:}"

# A call to a bus's own name through an address, answered: bus_answers [COMMAND...] ADDRESS.
bus_answers() {
    local address=${*: -1}
    "${@:1:$#-1}" dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.GetId 2>&1 | grep -q '^method return'
}

case $mode in
session)
    program=$2
    on_wayland=$3
    default_wayland=$4
    bus_answers "$accessibility_bus" || fail "the accessibility bus does not answer at $accessibility_bus"
    # The accessible tree through both buses: locate_controls finds the controls in it.
    start_program "$program"
    [ -n "${control_rect[draw]:-}" ] || fail "the button was not found in the accessible tree"
    # Weston in its runtime folder, and the program opening its window there.
    wayland_status=0
    bash "$on_wayland" bash -c '
        socket=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY
        if [ ${#socket} -gt 99 ] || [[ $socket != /tmp/* ]] || [[ $socket == "$1"/* ]] || [ ! -S "$socket" ]; then
            echo "FAIL: Weston listens at $socket (${#socket} characters)"
            exit 1
        fi
        exec bash "$2" "$3"' wayland "$top" "$default_wayland" "$program" || wayland_status=$?
    case $wayland_status in
    0) ;;
    77) [ "$failures" -eq 0 ] && { echo "SKIP: the session passed, but Weston could not run"; exit 77; } ;;
    *) fail "the Wayland session" ;;
    esac
    ;;
root)
    # The root's own tools: dbus-send and the libraries it loads, where this machine has them.
    for link in bin lib lib64; do
        [ -L "/$link" ] && ln -s "$(readlink "/$link")" "$fake_root/$link"
    done
    for file in /usr/bin/dbus-send $(ldd /usr/bin/dbus-send | grep -oE '/[^ ]+'); do
        folder=$(readlink -f "$(dirname "$file")")
        mkdir -p "$fake_root$folder" && cp -L "$file" "$fake_root$folder/" || fail "copying $file into the root"
    done
    share_sockets_with_root "$fake_root" || fail "the sockets' folder could not be shared with the root"
    in_root() { chroot "$fake_root" "$@"; }
    bus_answers in_root "$DBUS_SESSION_BUS_ADDRESS" \
        || fail "inside the root the session bus does not answer at $DBUS_SESSION_BUS_ADDRESS"
    bus_answers in_root "$accessibility_bus" \
        || fail "inside the root the accessibility bus does not answer at $accessibility_bus"
    ;;
esac

[ "$failures" -eq 0 ] && echo "the $mode's sockets are reached from a folder 150 characters deep"
exit $((failures > 0))
