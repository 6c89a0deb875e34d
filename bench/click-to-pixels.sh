#!/usr/bin/env bash
# Click to pixels at 3840x2160 on an X server of its own: Xvfb, its screen room for such a window
# with a frame round it, and frostelle-click-bench, both on the cores CORES names (taskset's
# list, default 0,1: a machine of two cores). WM names a window manager to run there as well
# (WM=openbox, say). Further arguments go to the benchmark (--benchmark_filter=..., say).
set -u
bench=${1:?usage: click-to-pixels.sh FROSTELLE-CLICK-BENCH [benchmark arguments]}
shift
cores=${CORES:-0,1}
dir=$(mktemp -d /tmp/frostelle-click.XXXXXX)
taskset -c "$cores" Xvfb -displayfd 3 -screen 0 3900x2250x24 -nolisten tcp -noreset \
    3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
manager=
trap '[ -n "$manager" ] && kill "$manager" 2>/dev/null; kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$dir/xvfb.log" >&2; exit 77; }
    sleep 0.1
done
[ -s "$dir/display" ] || { echo "click-to-pixels: Xvfb did not start" >&2; exit 77; }
export DISPLAY=:$(cat "$dir/display")
if [ -n "${WM:-}" ]; then
    taskset -c "$cores" "$WM" >"$dir/wm.log" 2>&1 &
    manager=$!
    # Up once it names itself on the root window, as EWMH managers do.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "$manager" 2>/dev/null || break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
        || { echo "click-to-pixels: $WM did not start" >&2; exit 77; }
fi
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$dir taskset -c "$cores" "$bench" "$@"
