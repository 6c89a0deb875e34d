#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time over the seed corpus. Any finding fails the run.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$1
seconds=${FUZZ_SECONDS:-30}
mkdir -p "$build_dir"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

clang++ "${flags[@]}" -I"$source_dir/src/window" -o "$build_dir/fuzz_integer_text" \
    "$source_dir/tests/fuzz/fuzz_integer_text.cpp" "$source_dir/src/window/IntegerText.cpp"
clang++ "${flags[@]}" -I"$source_dir/tools" -I"$source_dir/src/drawing" -o "$build_dir/fuzz_trace_arguments" \
    "$source_dir/tests/fuzz/fuzz_trace_arguments.cpp" "$source_dir/tools/TraceArguments.cpp"

for target in integer_text trace_arguments; do
    corpus="$build_dir/corpus_$target"
    mkdir -p "$corpus"
    cp "$source_dir/tests/fuzz/corpus/$target/"* "$corpus/"
    echo "fuzzing $target for $seconds s"
    (cd "$build_dir" && "./fuzz_$target" -max_total_time="$seconds" -max_len=256 -timeout=5 \
        -print_final_stats=1 "$corpus" 2>&1 | tail -n 12)
done
