#!/usr/bin/env bash
# Click to pixels at 3840x2160 on an X server of its own: Xvfb with a screen of that size and
# frostelle-click-bench, both on the cores CORES names (taskset's list, default 0,1: a machine
# of two cores). Further arguments go to the benchmark (--benchmark_filter=..., say).
set -u
bench=${1:?usage: click-to-pixels.sh FROSTELLE-CLICK-BENCH [benchmark arguments]}
shift
cores=${CORES:-0,1}
dir=$(mktemp -d /tmp/frostelle-click.XXXXXX)
taskset -c "$cores" Xvfb -displayfd 3 -screen 0 3840x2160x24 -nolisten tcp -noreset \
    3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$dir/xvfb.log" >&2; exit 77; }
    sleep 0.1
done
[ -s "$dir/display" ] || { echo "click-to-pixels: Xvfb did not start" >&2; exit 77; }
DISPLAY=:$(cat "$dir/display") QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$dir \
    taskset -c "$cores" "$bench" "$@"
