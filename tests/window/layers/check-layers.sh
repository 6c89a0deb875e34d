#!/usr/bin/env bash
# Builds each probe of the window layer's folders and holds it to its expectation: "builds", or
# "fails" because the compiler cannot find the header (any other failure is a failure here).
# check-layers.sh BUILD_DIR TARGET:HEADER:EXPECTATION...
set -u
build=$1
shift
failures=0
for probe in "$@"; do
    IFS=: read -r target header expectation <<<"$probe"
    output=$(cmake --build "$build" --target "$target" 2>&1)
    status=$?
    case $expectation in
    builds)
        [ $status -eq 0 ] || { echo "FAIL: $target does not build:"; echo "$output"; failures=$((failures + 1)); } ;;
    fails)
        if [ $status -eq 0 ]; then
            echo "FAIL: $target reaches $header, which it does not link"
            failures=$((failures + 1))
        elif ! grep -q "$header: No such file or directory" <<<"$output"; then
            echo "FAIL: $target fails for another reason than not finding $header:"
            echo "$output"
            failures=$((failures + 1))
        fi ;;
    esac
done
[ $failures -eq 0 ] && echo "all $# probes as expected"
exit $((failures > 0))
