#!/usr/bin/env bash
# The installed icons are valid pictures of every size, transparent around the figure and
# filled inside it, and their outline is the program's own drawing: exactly the black pixels
# frostelle-trace paints into a square two pixels larger, less its border. The scalable icon
# covers the same area as the largest picture.
set -u
tree=$1
trace=$2
icons=$tree/share/icons/hicolor
name=org.frostelle.Frostelle
work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-icons.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
convert=/usr/bin/convert

# Pixels that differ between two black-and-white pictures.
difference() { /usr/bin/compare -metric AE "$1" "$2" null: 2>&1; }

for size in 16 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$name.png
    [ -f "$png" ] || { fail "no ${size}x${size} icon"; continue; }
    read -r format width height channels < <(identify -format '%m %w %h %[channels]\n' "$png" 2>/dev/null)
    [ "$format $width $height" = "PNG $size $size" ] \
        || { fail "${size}x${size} icon is '$format $width $height'"; continue; }
    # ImageMagick 6 prints the channels as "srgba", 7 as "srgba 4.0" (with their count).
    [ "${channels%% *}" = srgba ] || fail "${size}x${size} icon has no alpha channel ($channels)"
    corner=$($convert "$png" -format '%[fx:p{0,0}.a]' info:)
    middle=$($convert "$png" -format '%[fx:p{w/2,h/2}.a]' info:)
    [ "$corner" = 0 ] || fail "${size}x${size} icon: the corner is not transparent (alpha $corner)"
    [ "$middle" = 1 ] || fail "${size}x${size} icon: the middle is not filled (alpha $middle)"

    # The outline: black opaque pixels of the icon, against black pixels of the drawing at one
    # of the small depths.
    $convert "$png" -background white -flatten -colorspace gray -threshold 1% -negate "$work/outline.png"
    canvas=$((size + 2))
    best=unknown
    for depth in 0 1 2 3 4 5; do
        "$trace" --depth "$depth" --client ${canvas}x${canvas} --outer ${canvas}x${canvas} --panel 0 \
            --png "$work/drawn.png" 2>/dev/null || { fail "frostelle-trace failed"; break; }
        $convert "$work/drawn.png" -shave 1x1 -colorspace gray -threshold 1% -negate "$work/drawn-outline.png"
        [ "$(difference "$work/outline.png" "$work/drawn-outline.png")" = 0 ] && { best=$depth; break; }
    done
    [ "$best" = unknown ] && fail "${size}x${size} icon: its outline is not frostelle-trace's drawing at any depth 0..5"
done

svg=$icons/scalable/apps/$name.svg
if [ -f "$svg" ]; then
    xmllint --noout "$svg" || fail "the scalable icon is not well-formed XML"
    if rsvg-convert -w 256 -h 256 -o "$work/svg.png" "$svg"; then
        $convert "$work/svg.png" -alpha extract -threshold 50% "$work/svg-area.png"
        $convert "$icons/256x256/apps/$name.png" -alpha extract -threshold 50% "$work/png-area.png"
        # Edges render a little differently; the figures must not.
        differing=$(difference "$work/svg-area.png" "$work/png-area.png")
        [ "$differing" -le 655 ] || fail "the scalable icon covers $differing pixels other than the 256x256 icon (over 1 %)"
    else
        fail "rsvg-convert cannot render the scalable icon"
    fi
else
    fail "no scalable icon"
fi

[ "$failures" -eq 0 ] && echo "all icons are the program's drawing"
exit $((failures > 0))
