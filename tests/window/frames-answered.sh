#!/usr/bin/env bash
# Runs a Qt test through on-wayland.sh with the Wayland protocol traced, and fails when any of its
# windows was destroyed while the frame it had asked for was still unanswered: Qt 6.4 may then
# destroy that frame's callback twice, and break the connection.
#   frames-answered.sh ON_WAYLAND TEST [ARGS...]
set -u
on_wayland=$1
shift
trace=$(mktemp "${TMPDIR:-/tmp}/frostelle-frames.XXXXXX")
trap 'rm -f "$trace"' EXIT

WAYLAND_DEBUG=client bash "$on_wayland" "$@" >"$trace" 2>&1
status=$?
[ "$status" -eq 77 ] && { grep -m1 '^SKIP' "$trace"; exit 77; }
# Each test function's result line, then what the trace says of each window that went. Newer
# libwayland writes an object as wl_surface#19, older as wl_surface@19.
grep -E '^(PASS|FAIL|SKIP|Totals)' "$trace"
awk '
    /^(PASS|FAIL!|QWARN)/ { last = $0 }
    / -> wl_surface[@#][0-9]+\.frame\(new id wl_callback[@#][0-9]+\)/ {
        match($0, /wl_surface[@#][0-9]+/); surface = substr($0, RSTART, RLENGTH)
        match($0, /wl_callback[@#][0-9]+\)/); pending[surface] = substr($0, RSTART, RLENGTH - 1)
        next
    }
    / wl_callback[@#][0-9]+\.done\(/ {
        match($0, /wl_callback[@#][0-9]+/); callback = substr($0, RSTART, RLENGTH)
        for (surface in pending) if (pending[surface] == callback) delete pending[surface]
        next
    }
    / -> wl_surface[@#][0-9]+\.destroy\(\)/ {
        match($0, /wl_surface[@#][0-9]+/); surface = substr($0, RSTART, RLENGTH)
        destroyed++
        if (surface in pending) {
            unanswered++
            print "a window went with its frame unanswered, after: " last
            delete pending[surface]
        }
    }
    END {
        printf "%d surfaces destroyed, %d of them with a frame unanswered\n", destroyed, unanswered
        exit unanswered > 0 || destroyed == 0
    }' "$trace" || status=1
exit "$status"
