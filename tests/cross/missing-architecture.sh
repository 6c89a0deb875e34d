#!/usr/bin/env bash
# A root asked of a release that has no archive of the architecture (riscv64 of Debian 12) is
# a skip that names the release and the architecture, kept for the tests that need the root,
# never a failure: missing-architecture.sh MAKE_ROOT DIR CACHE
set -u
make_root=$1
dir=$2
cache=$3
rm -rf "$dir"
out=$(FROSTELLE_CROSS_RELEASE=bookworm bash "$make_root" sysroot riscv64 "$dir" "$cache" 2>&1)
status=$?
echo "$out"
if [ "$status" -eq 77 ] && ! grep -q 'has no riscv64' <<<"$out"; then
    echo "SKIP: make-root.sh skipped for another reason"
    exit 77
fi
[ "$status" -eq 77 ] || { echo "FAIL: make-root.sh ended with $status, not a skip (77)"; exit 1; }
grep -qx 'SKIP: Debian bookworm has no riscv64 archive (only .*amd64.*)' <<<"$out" \
    || { echo "FAIL: the skip does not name the release and the architecture"; exit 1; }
grep -q '^Debian bookworm has no riscv64 archive' "$dir/skipped" 2>/dev/null \
    || { echo "FAIL: the reason is not kept in $dir/skipped for the tests after"; exit 1; }
[ ! -e "$dir/root" ] || { echo "FAIL: a root was made"; exit 1; }
echo "a release without the architecture is a named skip"
