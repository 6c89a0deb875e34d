#!/usr/bin/env bash
# A root that the disk has no room for is a skip that gives both figures, kept for the tests that
# need the root, and nothing is unpacked: full-disk.sh MAKE_ROOT DIR CACHE. The disk's figure is
# the test's own (FROSTELLE_FREE_MB); everything else is as make-root.sh meets it.
set -u
make_root=$1
dir=$2
cache=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# One case a line: the kind of root | what the skip names.
while IFS='|' read -r kind what; do
    rm -rf "$dir"
    out=$(FROSTELLE_FREE_MB=300 bash "$make_root" "$kind" arm64 "$dir" "$cache" 2>&1)
    status=$?
    if [ "$status" -eq 77 ] && ! grep -q 'MB free' <<<"$out"; then
        echo "$out"
        echo "SKIP: make-root.sh skipped for another reason"
        exit 77
    fi
    [ "$status" -eq 77 ] || { fail "$kind: make-root.sh ended with $status, not a skip (77): $out"; continue; }
    grep -qE "^SKIP: $what takes about [0-9]+ MB, and the disk that holds $dir has 300 MB free$" <<<"$out" \
        || fail "$kind: the skip does not give what and both figures: $out"
    grep -q "has 300 MB free" "$dir/skipped" 2>/dev/null \
        || fail "$kind: the reason is not kept in $dir/skipped for the tests after"
    [ ! -e "$dir/root" ] && [ ! -e "$dir/root.new" ] || fail "$kind: a root was begun"
done <<'CASES'
sysroot|the arm64 root and cross build
system|the arm64 system root
CASES
rm -rf "$dir"
[ "$failures" -eq 0 ] && echo "a root the disk has no room for is a named skip"
