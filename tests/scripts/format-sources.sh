#!/usr/bin/env bash
# Formats our C++ sources with clang-format 19 (`make format`), or with --check lists each one
# that it would change and fails (`make test`, before it builds anything). Debian 12 and 13 both
# have 19.1.7, with which the sources are formatted; another version formats a few lines
# differently, so no other is taken. The fuzz corpus is input data, whatever its names.
# Usage: format-sources.sh [--check] SOURCE_DIR
set -euo pipefail
check=no
if [ "${1:-}" = --check ]; then
    check=yes
    shift
fi
source_dir=${1:?usage: format-sources.sh [--check] SOURCE_DIR}
clang_format=${CLANG_FORMAT:-clang-format-19}
command -v "$clang_format" >/dev/null || {
    echo "format-sources: $clang_format is not installed (scripts/install-deps test installs it)" >&2
    exit 1
}
cd "$source_dir"

# The files git tracks; in a copy without git's records, the files a checkout would have.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:tests/fuzz/corpus')
else
    mapfile -t files < <(find . \( -path ./build -o -path ./tests/fuzz/corpus -o -path ./.git \) -prune \
        -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "format-sources: no C++ sources in $source_dir" >&2; exit 1; }

if [ "$check" = no ]; then
    "$clang_format" -i -- "${files[@]}"
    exit
fi
# One run over all of them is quick; only when it fails is each file asked on its own, for names.
"$clang_format" --dry-run --Werror -- "${files[@]}" >/dev/null 2>&1 && exit 0
unformatted=()
for file in "${files[@]}"; do
    "$clang_format" --dry-run --Werror -- "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "format-sources: not formatted as $clang_format formats them (make format does):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
