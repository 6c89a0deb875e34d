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
test_pid=
# Whether a process is one this script started, and not another's that took the number of one of
# ours that already ended: the machine may run dozens of tests at once.
ours() { # pid
    [ "$(ps -o ppid= -p "$1" 2>/dev/null | tr -d ' ')" = "$$" ]
}
# Stops a process of ours and waits for it; one that has not ended within 10 s is killed.
stop() { # pid
    local i
    ours "$1" || return 0
    kill "$1" 2>/dev/null || return 0
    for i in $(seq 100); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    ours "$1" && kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
# The processes the test started that can still write to this script's output, a pipe ctest
# reads: ctest waits for the end of that output as well as for this script, so one the test left
# behind keeps the test "running" after it ended, until ctest's timeout. They are known by the
# variable the test was given, which they inherited.
holding_output() {
    local fd pipes=() link pid
    for fd in 1 2; do
        fd=$(readlink "/proc/$$/fd/$fd" 2>/dev/null) || continue
        case $fd in pipe:*) pipes+=(-o -lname "${fd//[][]/\\&}") ;; esac
    done
    [ ${#pipes[@]} -gt 0 ] || return 0
    find /proc/[0-9]*/fd -mindepth 1 -maxdepth 1 \( "${pipes[@]:1}" \) 2>/dev/null \
        | while read -r link; do
            pid=${link#/proc/}
            pid=${pid%%/*}
            grep -qzxF "ON_WAYLAND_RUN=$work" "/proc/$pid/environ" 2>/dev/null || continue
            # The file's access mode, the last octal digit of its flags: 1 or 2, it can write.
            case $(sed -n 's/^flags:[[:space:]]*//p' "/proc/$pid/fdinfo/${link##*/}" 2>/dev/null) in
            *[1256]) echo "$pid" ;;
            esac
        done | sort -un
}
# What a process and those below it are doing: each thread's state and where it waits, and with
# gdb its stack, so that a hang is reported with what it waits for (but for the threads of Mesa's
# renderer in Weston, which only wait for work).
show() { # pid...
    local pid tree
    tree=$(ps -e -o pid=,ppid= | awk -v roots=" $* " '
        { parent[$1] = $2 }
        END {
            do { grown = 0
                for (p in parent) if (!(p in seen) && (index(roots, " " p " ") || parent[p] in seen)) {
                    seen[p] = 1; grown = 1 }
            } while (grown)
            for (p in seen) print p
        }' | sort -n)
    [ -n "$tree" ] || return 0
    ps -o pid,ppid,stat,etime,args -p "$(paste -sd, <<<"$tree")"
    for pid in $tree; do
        echo "--- $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-200)"
        ps -L -o tid,stat,wchan:32,comm -p "$pid" | grep -v ' llvmpipe-[0-9]*$'
        if command -v gdb >/dev/null; then
            timeout 20 gdb -p "$pid" -batch -nx -ex 'thread apply all bt 12' </dev/null 2>/dev/null \
                | awk '/^Thread/ { skip = /"llvmpipe-[0-9]+"/ } /^(Thread|#)/ && !skip'
        fi
    done
}
# A test still running first; Weston then, while its X server is still there: a Weston whose X
# server went before it spins in its repaint for ever and never handles the signal to stop (seen
# under load, 5 of 100 runs).
# The trap runs in this script's own process only: a fork of it that is stopped before it has
# become what it runs (the sleeper below, killed the moment a quick test ends) would run it too,
# stop Weston and the test's leftovers, and leave this script nothing to report (1 run in 6).
cleanup() {
    local status=$? left pid
    [ "$BASHPID" = "$$" ] || exit "$status"
    [ -n "$test_pid" ] && stop "$test_pid"
    [ -n "$weston_pid" ] && stop "$weston_pid"
    [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
    left=$(holding_output)
    if [ -n "$left" ]; then
        echo "on-wayland.sh: still holding the test's output after it ended, stopped now:"
        ps -o pid,ppid,stat,etime,args -p "$(paste -sd, <<<"$left")"
        for pid in $left; do kill -KILL "$pid" 2>/dev/null; done
        status=1
    fi
    rm -rf "$work" "$XDG_RUNTIME_DIR"
    exit "$status"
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
# The test has a limit of its own, below ctest's timeout (ON_WAYLAND_LIMIT seconds, 40 unless told):
# one still running then is shown, with Weston, and stopped, so that its hang is reported with
# what it waited for, and nothing of it outlives this script.
limit=${ON_WAYLAND_LIMIT:-40}
# Only Wayland: no X display for the test to fall back to. ON_WAYLAND_RUN marks what the test starts.
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" QT_WAYLAND_FRAME_CALLBACK_TIMEOUT=0 \
    ON_WAYLAND_RUN="$work" "$@" &
test_pid=$!
sleep "$limit" >/dev/null 2>&1 &
sleeper=$!
ended=
wait -n -p ended "$test_pid" "$sleeper"
status=$?
if [ "$ended" = "$test_pid" ]; then
    test_pid=
    kill "$sleeper" 2>/dev/null
    wait "$sleeper" 2>/dev/null
    exit "$status"
fi
echo "on-wayland.sh: the test has not ended within $limit s; it and Weston:"
show "$test_pid" "$weston_pid"
exit 1
