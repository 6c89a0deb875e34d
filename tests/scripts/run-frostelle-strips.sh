#!/usr/bin/env bash
# scripts/run-frostelle starts a copy of the build's program without its debug information, which
# gdb finds beside it, and makes the copy again when the build's program is newer.
#   run-frostelle-strips.sh RUN_FROSTELLE
set -u
run_frostelle=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A stand-in for the build's program, with debug information, that names the file it runs from.
mkdir -p "$work/build/src/window"
build_program() { # message
    printf '#include <stdio.h>\nint main(void) { puts("%s"); return 0; }\n' "$1" >"$work/program.c"
    cc -g -o "$work/build/src/window/frostelle" "$work/program.c" || exit 1
}
has_section() { readelf -S --wide "$1" | grep -qF " $2 "; }

build_program first
said=$(bash "$run_frostelle" "$work/build")
copy=$work/build/run/frostelle
[ "$said" = first ] || fail "run-frostelle started something that said '$said'"
[ -x "$copy" ] || fail "run-frostelle made no copy at $copy"
has_section "$work/build/src/window/frostelle" .debug_info || fail "the stand-in has no debug information"
has_section "$copy" .debug_info && fail "the copy still has its debug information"
readelf --string-dump=.gnu_debuglink "$copy" 2>/dev/null | grep -qF frostelle.debug \
    || fail "the copy does not link its debug file"
has_section "$copy.debug" .debug_info || fail "the debug file beside the copy has no debug information"
[ "$(bash "$run_frostelle" --binary "$work/build")" = "$copy" ] || fail "--binary does not name the copy"

# A newer build is copied again.
build_program second
touch -d "@$(($(date +%s) + 60))" "$work/build/src/window/frostelle"
said=$(bash "$run_frostelle" "$work/build")
[ "$said" = second ] || fail "after a new build run-frostelle started the old copy ('$said')"
exit $((failures > 0))
