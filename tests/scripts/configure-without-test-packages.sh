#!/usr/bin/env bash
# `make run` on a machine with only the run set of packages: the program configures without the
# tests (BUILD_TESTING=OFF) when CMake can find none of Qt Test, Qt Svg, GoogleTest and Google
# Benchmark. CMake is told those packages are absent, so the machine's own stay untouched; that
# the same configure with the tests on fails shows the telling works.
set -u
source_dir=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/XXXXXX)
trap 'rm -rf "$work"' EXIT

absent=(-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Svg=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
configure() {
    rm -rf "$work/build"
    cmake -S "$source_dir" -B "$work/build" -G Ninja "${absent[@]}" "$@" >"$work/log" 2>&1
}

# One case a line: the options | the status expected (0 configured, 1 failed) | why.
while IFS='|' read -r options expected why; do
    # shellcheck disable=SC2086
    configure $options
    status=$?
    [ "$status" -eq 0 ] && got=0 || got=1
    [ "$got" -eq "$expected" ] || fail "$why: configure with $options ended with status $status: $(tail -n 15 "$work/log")"
done <<'CASES'
-DBUILD_TESTING=OFF|0|the program alone needs none of them
-DBUILD_TESTING=OFF -DFROSTELLE_BENCHMARKS=ON|1|the benchmarks need Google Benchmark
-DBUILD_TESTING=ON|1|the tests need them
CASES

[ "$failures" -eq 0 ] && echo "the program configures without the tests' packages"
exit $((failures > 0))
