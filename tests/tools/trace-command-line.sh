#!/usr/bin/env bash
# frostelle-trace as a user meets it: the worked example windows, the summary, the error paths.
set -u
trace=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_output() { # name, expected text, arguments...
    local name=$1 expected=$2
    shift 2
    local actual
    actual=$("$trace" "$@") || fail "$name: exit status $?"
    [ "$actual" = "$expected" ] || fail "$name: got"$'\n'"$actual"
}

expect_output "depth 0" "Rectangle(0, 0, 735, 619)
MoveTo(150, 146)
LineTo(642, 146)
LineTo(396, 573)
LineTo(150, 146)" --depth 0

star="Rectangle(0, 0, 735, 619)
MoveTo(150, 146)
LineTo(314, 146)
LineTo(396, 4)
LineTo(478, 146)
LineTo(642, 146)
LineTo(560, 289)
LineTo(642, 431)
LineTo(478, 431)
LineTo(396, 573)
LineTo(314, 431)
LineTo(150, 431)
LineTo(232, 289)
LineTo(150, 146)"
expect_output "depth 1" "$star" --depth 1 --client 727x580 --outer 735x619 --panel 65

# The summary's hash is FNV-1a 64 over the bytes of the default output, newlines included.
fnv1a64() {
    local text=$1 hash=$((0xcbf29ce484222325)) i byte
    for ((i = 0; i < ${#text}; i++)); do
        printf -v byte '%d' "'${text:i:1}"
        hash=$(((hash ^ byte) * 0x100000001b3))
    done
    printf '%016x' "$hash"
}
summary=$("$trace" --depth 1 --summary) || fail "summary: exit status $?"
grep -qx 'Rectangle: 1' <<<"$summary" || fail "summary counts rectangles: $summary"
grep -qx 'MoveTo: 1' <<<"$summary" || fail "summary counts moves: $summary"
grep -qx 'LineTo: 12' <<<"$summary" || fail "summary counts lines: $summary"
grep -qE '^final point: 0x1\.2b[0-9a-f]*p\+7 0x1\.2[0-9a-f]*p\+7$' <<<"$summary" || fail "summary final point: $summary"
grep -qx "fnv1a64: $(fnv1a64 "$star"$'\n')" <<<"$summary" || fail "summary hash: $summary"

expect_error() { # expected message, arguments...
    local message=$1
    shift
    local out err status
    err=$("$trace" "$@" 2>&1 >/dev/null)
    status=$?
    out=$("$trace" "$@" 2>/dev/null)
    [ "$status" -eq 2 ] || fail "$*: exit status $status, expected 2"
    [ -z "$out" ] || fail "$*: printed to stdout: $out"
    [ "$(sed -n 1p <<<"$err")" = "frostelle-trace: $message" ] || fail "$*: message: $err"
    [[ "$(sed -n 2p <<<"$err")" == usage:* ]] || fail "$*: no usage line: $err"
    [ "$(wc -l <<<"$err")" -eq 2 ] || fail "$*: more than two lines: $err"
}
expect_error "unknown option '--bogus'" --bogus
expect_error "--depth is required"
expect_error "--depth needs a value" --depth
expect_error "--depth: 'x' is not a number" --depth x
expect_error "--depth: 13 is outside 0..12" --depth 13
expect_error "--client: '-1' is negative" --depth 0 --client -1x5
expect_error "--panel: '4294967296' is not a 32-bit integer" --depth 0 --panel 4294967296

"$trace" --help | grep -q '^usage: frostelle-trace' || fail "--help prints the usage"

# --time: the first press, then the median, minimum and maximum of the others, in that order.
expect_error "--time: needs at least one press" --depth 1 --time 0
expect_error "--summary, --png and --time exclude each other" --depth 1 --time 3 --summary
timed=$("$trace" --depth 5 --time 7 --client 300x200 --outer 308x239 2>/dev/null) || fail "--time: exit status $?"
[ "$(cut -d: -f1 <<<"$timed" | tr '\n' ' ')" = "first median min max " ] || fail "--time lines: $timed"
grep -qvE '^[a-z]+: [0-9]+\.[0-9]{2} ms$' <<<"$timed" && fail "--time format: $timed"
awk '{ v[$1] = $2 } END { exit !(v["min:"] <= v["median:"] && v["median:"] <= v["max:"]) }' <<<"$timed" ||
    fail "--time: min, median and max out of order: $timed"
once=$("$trace" --depth 2 --time 1 2>/dev/null) || fail "--time 1: exit status $?"
grep -qxE 'first: [0-9]+\.[0-9]{2} ms' <<<"$once" || fail "--time 1 prints the first press alone: $once"
"$trace" --depth 2 --time 2 --client 0x0 >/dev/null 2>&1 && fail "--time on an empty client area succeeds"

if [ -w /dev/full ]; then
    "$trace" --depth 3 >/dev/full 2>/dev/null && fail "a failed write is reported as success"
fi

[ "$failures" -eq 0 ] && echo "all trace command line checks passed"
exit $((failures > 0))
