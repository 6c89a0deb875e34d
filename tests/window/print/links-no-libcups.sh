#!/usr/bin/env bash
# The program loads libcups at the first print, not at its start: no NEEDED entry names it (its
# package's Depends gets it otherwise, cmake/opened-library-depends.sh). readelf reads the
# binary of any architecture, so a cross build checks its own too.
set -u
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
grep -q '^libQt6Widgets\.so' <<<"$needed" || { echo "FAIL: no NEEDED entries read from $1: $needed"; exit 1; }
if grep '^libcups' <<<"$needed"; then
    echo "FAIL: $1 is linked against libcups, which it loads at the first print"
    exit 1
fi
echo "$(basename "$1") needs $(wc -l <<<"$needed") libraries, libcups not among them"
