#!/usr/bin/env bash
# A slow test that records its passes (tests/support/same-inputs.sh): run again with the very
# inputs of its last run, which passed, it skips and names the pass; a changed input, a changed
# extra word or a failed run before runs it whole. same-inputs-skip.sh SAME_INPUTS
set -u
library=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-inputs.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The stand-in for a slow test: its inputs are two files; it fails when the second says "fail".
cat >"$work/slow-test.sh" <<'SCRIPT'
set -u
skip() { echo "SKIP: $*"; exit 77; }
source "$1"
same_inputs_extra=${EXTRA:-}
passed_before "$2/record" "$2/program" "$2/root"
echo ran >>"$2/runs"
grep -qx fail "$2/root" && exit 1
record_pass "$2/record"
SCRIPT
echo 1 >"$work/program"
echo ok >"$work/root"
# One case a line: what is changed before the run | the status expected | whether it runs.
while IFS='|' read -r change status runs what; do
    eval "$change"
    : >"$work/runs"
    out=$(bash "$work/slow-test.sh" "$library" "$work" 2>&1)
    got=$?
    ran=no
    [ -s "$work/runs" ] && ran=yes
    [ "$got" = "$status" ] && [ "$ran" = "$runs" ] \
        || fail "$what: status $got, ran $ran (expected $status, $runs): $out"
    if [ "$status" = 77 ]; then
        grep -qE "^SKIP: passed at [0-9-]+ [0-9:]+ UTC with these very inputs \(remove $work/record to run it again\)$" <<<"$out" \
            || fail "$what: the skip does not name the pass: $out"
    fi
done <<'CASES'
true|0|yes|the first run
true|77|no|the same inputs again
echo 2 >"$work/program"|0|yes|a changed program
true|77|no|the changed program again
export EXTRA=s390x|0|yes|another extra word (the architecture, the tests left out)
echo fail >"$work/root"|1|yes|a failing run
true|1|yes|after a failure, the same inputs again
echo ok >"$work/root"|0|yes|the inputs of an earlier pass, back: only the last run counts
CASES
[ "$failures" -eq 0 ] && echo "a slow test skips only with the inputs of its last pass"
