#!/usr/bin/env bash
# The format check that `make test` starts with, on a small repository of its own: it fails
# naming exactly the tracked sources clang-format would change (not the formatted ones, not an
# untracked file, not the fuzz corpus), `make format`'s run then formats them, leaves the rest
# as it was, and the check passes.
set -u
script=$1
style=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in clang-format-19 git; do
    command -v $tool >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps test installs it)"; exit 77; }
done
work=$(mktemp -d /tmp/XXXXXX)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
mkdir -p "$repo/src" "$repo/tests/fuzz/corpus"
cp "$style" "$repo/.clang-format"

good='int twice(int value) { return 2 * value; }'
bad='int   twice( int value ){return 2*value;}'
# One file a line: its path, formatted or not, tracked or not.
while read -r path state _; do
    [ "$state" = formatted ] && echo "$good" >"$repo/$path" || echo "$bad" >"$repo/$path"
done <<'FILES'
src/Good.cpp formatted tracked
src/Good.h formatted tracked
src/Bad.cpp unformatted tracked
src/Bad.h unformatted tracked
src/Loose.cpp unformatted untracked
tests/fuzz/corpus/seed.cpp unformatted tracked
FILES
(cd "$repo" && git init -q && git add .clang-format src/Good.cpp src/Good.h src/Bad.cpp src/Bad.h tests/fuzz/corpus/seed.cpp)

bash "$script" --check "$repo" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -ne 0 ] || fail "the check passed with two unformatted sources"
named=$(sed -n 's/^  //p' "$work/err" | sort | tr '\n' ' ')
[ "$named" = "src/Bad.cpp src/Bad.h " ] || fail "the check named '$named', expected 'src/Bad.cpp src/Bad.h ': $(cat "$work/err")"

cp "$repo/src/Loose.cpp" "$repo/tests/fuzz/corpus/seed.cpp" "$work/"
bash "$script" "$repo" >"$work/out" 2>&1 || fail "formatting failed: $(cat "$work/out")"
for path in src/Bad.cpp src/Bad.h src/Good.cpp; do
    [ "$(cat "$repo/$path")" = "$good" ] || fail "$path after formatting: $(cat "$repo/$path")"
done
cmp -s "$repo/src/Loose.cpp" "$work/Loose.cpp" || fail "the untracked file was formatted"
cmp -s "$repo/tests/fuzz/corpus/seed.cpp" "$work/seed.cpp" || fail "the fuzz corpus was formatted"
bash "$script" --check "$repo" >"$work/out" 2>"$work/err" || fail "the check fails after formatting: $(cat "$work/err")"
[ -s "$work/err" ] && fail "the passing check wrote: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "the format check names the unformatted sources"
exit $((failures > 0))
