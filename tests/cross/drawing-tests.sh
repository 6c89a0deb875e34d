#!/usr/bin/env bash
# The unit tests of the drawing core, the trace tool's arguments, the PDF writer and the press,
# cross-built for ARCH, under qemu or, for i386, natively through the root's loader (the cross
# build's ctest runs them through what its toolchain names). drawing-tests.sh ARCH SYSROOT_DIR
# CROSS_BUILD
# Left out under emulation: the collapsed drawing against the reference recursion
# (CollapsedSnowflakeTest, CollapsedWindowsTest), over four minutes there: the collapsed drawing
# is checked on the target against x87's recorded figures (X87DrawingTest) and through the
# pictures (same-pictures.sh); run natively (i386), they take seconds and are kept. Left out
# everywhere: the timing of presses (trace_time), which says nothing under emulation, and the
# tests of this machine's tools and sources (scripts, layers, command lines), which are not the
# target's.
set -u
arch=$1
sysroot_dir=$2
build=$3
[ -f "$sysroot_dir/skipped" ] && { echo "SKIP: $(cat "$sysroot_dir/skipped")"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/architectures.sh"
cross_architecture "$arch" || { echo "FAIL: no tests for $arch"; exit 1; }
[ -z "$qemu" ] || command -v "$qemu-static" >/dev/null \
    || { echo "SKIP: $qemu-static is not installed (qemu-user-static)"; exit 77; }
jobs=$(nproc)
((jobs > 4)) && jobs=4
left_out='^(trace_time|trace_command_line|frostelle_command_line|window_layers_keep_their_headers)$'
left_out+='|^(configure_without_test_packages|format_check_names_unformatted_sources)$'
left_out+='|^(install_deps_names_missing_packages|sanitizer_instrumentation)$'
[ -n "$qemu" ] && left_out+='|^(CollapsedSnowflakeTest|CollapsedWindowsTest)\.'
# The inputs: the tests' programs, what ctest runs them with, the scripts some of them are, the
# root they run in and the emulator.
skip() { echo "SKIP: $*"; exit 77; }
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/same-inputs.sh"
same_inputs_extra="$arch $left_out"
mapfile -t inputs < <(find "$build" -path "$build/CMakeFiles" -prune -o -type f \
    \( -perm -u+x -o -name CTestTestfile.cmake \) ! -name '*.so*' -print | sort)
mapfile -t -O "${#inputs[@]}" inputs < <(find "$here/.." -type f \( -name '*.sh' -o -name '*.py' \) | sort)
[ -n "$qemu" ] && inputs+=("$(command -v "$qemu-static")")
passed_before "$build/drawing-tests.passed" "${inputs[@]}" "$sysroot_dir/root/.made"
ctest --test-dir "$build" -j "$jobs" -L '^unit$' -E "$left_out" --output-on-failure --timeout 600 || exit 1
record_pass "$build/drawing-tests.passed"
