#!/usr/bin/env bash
# The cross-built frostelle-trace, under qemu or (i386) natively through its root's loader,
# against this machine's (x87) one, byte for byte: the pictures -o writes (PNG, PPM, BMP, SVG,
# PDF) and the summaries of every call, for windows and depths that include 1210x1145, which a
# plain port (long double left as double or quad) draws with other pixels at depth 6, and 88x23,
# whose steps land on a tie in double and quad; then the small window's recorded bytes.
# same-pictures.sh ARCH SYSROOT_DIR CROSS_BUILD HOST_TRACE
set -u
arch=$1
sysroot_dir=$2
build=$3
host_trace=$4
source "$(dirname "${BASH_SOURCE[0]}")/architectures.sh"
cross_architecture "$arch" || { echo "FAIL: no pictures for $arch"; exit 1; }
[ -f "$sysroot_dir/skipped" ] && { echo "SKIP: $(cat "$sysroot_dir/skipped")"; exit 77; }
[ -z "$qemu" ] || command -v "$qemu-static" >/dev/null \
    || { echo "SKIP: $qemu-static is not installed (qemu-user-static)"; exit 77; }
root=$sysroot_dir/root
cross_trace() { run_in_root "$root" "$build/tools/frostelle-trace" "$@"; }
cross_trace --version >/dev/null 2>&1 || { echo "SKIP: this machine cannot run the $arch trace tool"; exit 77; }
skip() { echo "SKIP: $*"; exit 77; }
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/same-inputs.sh"
same_inputs_extra=$arch
inputs=("$build/tools/frostelle-trace" "$host_trace" "$root/.made" "${BASH_SOURCE[0]}" "$here/architectures.sh"
    "$here/golden-pictures.sh")
[ -n "$qemu" ] && inputs+=("$(command -v "$qemu-static")")
passed_before "$build/same-pictures.passed" "${inputs[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-cross.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# client outer panel depths
cases=(
    "727x580 735x619 65 0 1 2 3 4 5 6 7 8 9 10 11 12"
    "1210x1145 1226x1184 65 5 6 12"
    "88x23 104x62 65 3 6"
    "1454x1160 1470x1238 130 12"
    "1920x1080 1936x1119 65 12"
    "300x1400 316x1439 65 9"
)
for entry in "${cases[@]}"; do
    read -r client outer panel depths <<<"$entry"
    for depth in $depths; do
        window=(--depth "$depth" --client "$client" --outer "$outer" --panel "$panel")
        for format in png ppm bmp svg pdf; do
            checks=$((checks + 1))
            "$host_trace" "${window[@]}" -o "$work/x87.$format" 2>"$work/x87.err" \
                || { fail "this machine's trace tool: $(cat "$work/x87.err")"; continue; }
            if ! cross_trace "${window[@]}" -o "$work/$arch.$format" 2>"$work/$arch.err"; then
                fail "${window[*]} -o .$format under qemu: $(head -c 300 "$work/$arch.err")"
            elif ! cmp -s "$work/x87.$format" "$work/$arch.$format"; then
                fail "${window[*]} -o .$format: the $arch file differs from this machine's"
            fi
        done
        # Every call of the recursion up to depth 8; deeper, the 50 million steps of depth 12
        # take minutes under emulation, and the window's drawing is compared.
        drawing=--every-call
        ((depth > 8)) && drawing=--collapsed
        checks=$((checks + 1))
        [ "$(cross_trace "${window[@]}" $drawing --summary 2>&1)" = \
            "$("$host_trace" "${window[@]}" $drawing --summary 2>&1)" ] \
            || fail "${window[*]} --summary: the $arch calls differ from this machine's"
    done
done
# The small window's recorded bytes and header fields (golden-pictures.sh), here on the target.
printf '#!/usr/bin/env bash\nsource %q\ncross_architecture %q\nrun_in_root %q %q "$@"\n' \
    "$here/architectures.sh" "$arch" "$root" "$build/tools/frostelle-trace" >"$work/trace"
chmod +x "$work/trace"
checks=$((checks + 1))
bash "$here/golden-pictures.sh" "$work/trace" || fail "the $arch trace tool's small pictures lack their recorded bytes"
echo "$((checks - failures)) passed, $failures failed: the $arch trace tool's pictures and calls against this machine's"
[ "$failures" -eq 0 ] || exit 1
record_pass "$build/same-pictures.passed"
