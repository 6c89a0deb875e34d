#!/usr/bin/env bash
# The data targets (the icons, the manual pages) under the Unix Makefiles generator, CMake's
# default and the one packagers' tools use, from a clean icon folder at -j: each picture is drawn
# once and the build succeeds. A custom command that two targets name is run by both under make,
# at the same time, and the runs write over each other's files; Ninja runs it once, so the
# presets' builds never show that.
# The build folder is kept between runs, so that only the first one compiles frostelle-trace.
set -u
source_dir=$1
build=$2
rounds=3
fail() { echo "FAIL: $*"; exit 1; }
command -v make >/dev/null || fail "make is not installed"

# No build type: the pictures do not need an optimised tool, and it compiles fastest.
if [ ! -f "$build/Makefile" ]; then
    cmake -S "$source_dir" -B "$build" -G "Unix Makefiles" -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE= >"$build.log" 2>&1 || { tail -n 30 "$build.log"; fail "configure"; }
fi
cmake --build "$build" --target frostelle-trace -j 4 >"$build.log" 2>&1 \
    || { tail -n 30 "$build.log"; fail "building frostelle-trace"; }

sizes=$(grep -oE '^set\(icon_sizes [0-9: ]+\)' "$source_dir/data/icons/CMakeLists.txt" \
    | grep -oE '[0-9]+:' | tr -d :)
[ -n "$sizes" ] || fail "no icon sizes in data/icons/CMakeLists.txt"
for round in $(seq "$rounds"); do
    rm -rf "$build/data/icons/icons"
    make -C "$build/data" -j 8 >"$build.log" 2>&1 \
        || { grep -E 'rror|unable' "$build.log" | head -n 20; fail "round $round: make -j 8 in data/ failed"; }
    for size in $sizes scalable; do
        [ "$size" = scalable ] && what="the scalable icon" || what="the ${size}x$size icon"
        drawn=$(grep -c "Drawing $what" "$build.log")
        [ "$drawn" -eq 1 ] || fail "round $round: $what was drawn $drawn times, not once"
    done
done
echo "the data targets build at -j 8 under Unix Makefiles, each picture drawn once, $rounds of $rounds times"
