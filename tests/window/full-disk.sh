#!/usr/bin/env bash
# Runs a test's full-disk case (the picture test's unless another function is named) on a file
# system of a few kilobytes, mounted in a private mount namespace so that nothing outside the
# test sees it.
set -u
test_program=$1
function=${2:-fullDiskSaysWhyAndKeepsTheOldFile}
folder=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-full.XXXXXX")
trap 'rmdir "$folder" 2>/dev/null' EXIT
if ! unshare --user --map-root-user --mount true 2>/dev/null && ! unshare --mount true 2>/dev/null; then
    echo "SKIP: no private mount namespace (unshare) on this machine"
    exit 77
fi
namespace=(unshare --mount)
unshare --mount true 2>/dev/null || namespace=(unshare --user --map-root-user --mount)
FROSTELLE_FULL_FOLDER=$folder "${namespace[@]}" sh -c \
    'mount -t tmpfs -o size=64k tmpfs "$FROSTELLE_FULL_FOLDER" && exec "$0" "$1"' \
    "$test_program" "$function"
