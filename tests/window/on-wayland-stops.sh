#!/usr/bin/env bash
# What on-wayland.sh does with a test that leaves a process behind holding its output, and with one
# that does not end: either is named, stopped, and the run fails soon, instead of ctest waiting for
# the output to end until its timeout.
#   on-wayland-stops.sh ON_WAYLAND leftover|hang
set -u
on_wayland=$1
case=$2
# The process the test leaves is found again by this name.
marker=frostelle-leftover-$$-$RANDOM
case $case in
leftover) test_command=(bash -c "(exec -a $marker sleep 40) & echo started") ;;
hang) test_command=(bash -c "exec -a $marker sleep 60") ;;
*) echo "unknown case $case"; exit 2 ;;
esac
# Whatever becomes of the run, nothing of it is left.
leftovers() { pgrep -f -- "$marker" | grep -vxF "$$"; }
clean_up() {
    local pid
    for pid in $(leftovers); do kill -KILL "$pid"; done 2>/dev/null
}
trap clean_up EXIT

start=$(date +%s)
# Read through a pipe, as ctest reads it: its end comes when no process can write to it any more.
output=$(ON_WAYLAND_LIMIT=3 bash "$on_wayland" "${test_command[@]}" 2>&1)
status=$?
elapsed=$(($(date +%s) - start))
[ "$status" -eq 77 ] && { echo "$output" | grep -m1 '^SKIP'; exit 77; }
echo "$output" | grep -v '^#' | head -40

failed=0
fail() { echo "FAIL: $*"; failed=1; }
[ "$status" -eq 1 ] || fail "on-wayland.sh ended with status $status, not 1"
# Start and clean-up take a few seconds, more under load; the leftover lives 40 s, the hang 60.
[ "$elapsed" -lt 30 ] || fail "the output ended only after $elapsed s"
case $case in
leftover) said="still holding the test's output after it ended" ;;
hang) said="the test has not ended within 3 s" ;;
esac
grep -qF "$said" <<<"$output" || fail "on-wayland.sh did not say: $said"
grep -qF "$marker" <<<"$output" || fail "on-wayland.sh did not name the process ($marker)"
[ -n "$(leftovers)" ] && fail "the test's process ($marker) is still there"
exit "$failed"
