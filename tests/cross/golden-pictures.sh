#!/usr/bin/env bash
# The trace tool's pictures of one small window (depth 4, 120x60: a drawing area of 55x60, an
# odd width, so that BMP pads its rows) against their recorded bytes, and their header fields
# read in the byte order each format prescribes: PNG's big-endian, BMP's little-endian. A writer
# that wrote a field in this machine's order would fail here on one of the two kinds of
# machine: amd64 for PNG, a big-endian one (s390x, where same-pictures.sh compares every
# picture with this machine's) for BMP. The summaries' hashes are recorded too.
# golden-pictures.sh TRACE
set -u
trace=$1
window=(--depth 4 --client 120x60)
width=55 height=60
work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-golden.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# An unsigned field of BYTES bytes at OFFSET, most significant first (be) or last (le).
field() { # be|le FILE OFFSET BYTES
    local value=0 byte
    local bytes=($(od -An -tu1 -v -j "$3" -N "$4" "$2"))
    [ "$1" = le ] && bytes=($(printf '%s\n' "${bytes[@]}" | tac))
    for byte in "${bytes[@]}"; do value=$((value * 256 + byte)); done
    echo "$value"
}
expect() { # what, got, wanted
    [ "$2" = "$3" ] || fail "$1 is $2, not $3"
}

# format sha256
golden=(
    "png 22d8eed943d87bb873f177e83c917925bb18cae06b105bbe1fdae2a49e7967b0"
    "ppm b2bb2914ba32dfe2840fd90b4a556e6bc8511ca0abcb1517f74c319879df7848"
    "bmp 4092f9293bce976bb90a4b9dc066324dbfbfaa1c5f4153accdb2dccdadea2442"
    "svg 64a8d02310f256888f37e0db3afa33ea6f407f29da68b69faec02f82843c03ea"
    "pdf b025832b56af286573f956b005c159a11869373d0232e20f9f991975021b8a00"
)
for entry in "${golden[@]}"; do
    read -r format sum <<<"$entry"
    file=$work/small.$format
    "$trace" "${window[@]}" -o "$file" || { fail "frostelle-trace -o .$format"; continue; }
    expect "the .$format's sha256" "$(sha256sum <"$file" | cut -d' ' -f1)" "$sum"
done

png=$work/small.png
expect "PNG's signature" "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" 89504e470d0a1a0a
expect "PNG's IHDR length (big-endian)" "$(field be "$png" 8 4)" 13
expect "PNG's width (big-endian)" "$(field be "$png" 16 4)" $width
expect "PNG's height (big-endian)" "$(field be "$png" 20 4)" $height

bmp=$work/small.bmp
row=$(((width * 3 + 3) / 4 * 4))
expect "BMP's file size (little-endian)" "$(field le "$bmp" 2 4)" "$(stat -c %s "$bmp")"
expect "BMP's pixel offset (little-endian)" "$(field le "$bmp" 10 4)" 54
expect "BMP's width (little-endian)" "$(field le "$bmp" 18 4)" $width
expect "BMP's height (little-endian)" "$(field le "$bmp" 22 4)" $height
expect "BMP's bits per pixel (little-endian)" "$(field le "$bmp" 28 2)" 24
expect "BMP's size" "$(stat -c %s "$bmp")" $((54 + row * height))

ppm=$work/small.ppm
expect "PPM's header" "$(head -c 13 "$ppm" | tr '\n' ' ')" "P6 $width $height 255 "
expect "PPM's size" "$(stat -c %s "$ppm")" $((13 + width * height * 3))

# The hash of every call and of the window's calls, as --summary prints it.
expect "the calls' hash" "$("$trace" "${window[@]}" --every-call --summary | sed -n 's/^fnv1a64: //p')" fd2680e9de83e704
expect "the window's calls' hash" "$("$trace" "${window[@]}" --collapsed --summary | sed -n 's/^fnv1a64: //p')" 73b176deb263f0c4

((failures == 0)) && echo "the small window's pictures and hashes have their recorded bytes"
exit $((failures > 0))
