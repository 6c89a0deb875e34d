#!/usr/bin/env bash
# Runs part of a Qt test:
#   qt-functions.sh --except FUNCTION[,FUNCTION...] TEST [ARGS...]   every test function but those
#   qt-functions.sh --only FUNCTION TEST [ARGS...]     FUNCTION alone; exit status 77 if it skipped
# Qt Test counts a skipped function as passed. A function that may have to skip is left out of
# the run of the others and gets a run of its own, whose skip ctest shows (SKIP_RETURN_CODE 77).
set -u
[ $# -ge 3 ] || { echo "usage: $0 --except|--only FUNCTION TEST [ARGS...]" >&2; exit 2; }
mode=$1
function=$2
test_program=$3
shift 3

case $mode in
--except)
    listed=$("$test_program" -functions) || { echo "$listed"; exit 1; }
    IFS=, read -ra excepted <<<"$function"
    for one in "${excepted[@]}"; do
        grep -qxF -- "$one()" <<<"$listed" \
            || { echo "$test_program has no test function $one"; exit 1; }
    done
    mapfile -t functions < <(sed -n 's/()$//p' <<<"$listed" | grep -vxF "${excepted[@]/#/-e}")
    exec "$test_program" "$@" "${functions[@]}"
    ;;
--only)
    output=$("$test_program" "$@" "$function" 2>&1)
    status=$?
    printf '%s\n' "$output"
    if [ "$status" -eq 0 ] && grep -q "^SKIP   : [^ ]*::$function(" <<<"$output"; then
        exit 77
    fi
    exit "$status"
    ;;
*)
    echo "$0: unknown mode $mode" >&2
    exit 2
    ;;
esac
