#!/usr/bin/env bash
# frostelle-trace as a user meets it: the worked example windows, the summary, the error paths.
set -u
trace=$1
version=${2:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_output() { # name, expected text, arguments...
    local name=$1 expected=$2
    shift 2
    local actual
    actual=$("$trace" "$@") || fail "$name: exit status $?"
    [ "$actual" = "$expected" ] || fail "$name: got"$'\n'"$actual"
}

expect_output "depth 0" "Rectangle(0, 0, 735, 619)
MoveTo(150, 146)
LineTo(642, 146)
LineTo(396, 573)
LineTo(150, 146)" --depth 0

star="Rectangle(0, 0, 735, 619)
MoveTo(150, 146)
LineTo(314, 146)
LineTo(396, 4)
LineTo(478, 146)
LineTo(642, 146)
LineTo(560, 289)
LineTo(642, 431)
LineTo(478, 431)
LineTo(396, 573)
LineTo(314, 431)
LineTo(150, 431)
LineTo(232, 289)
LineTo(150, 146)"
expect_output "depth 1" "$star" --depth 1 --client 727x580 --outer 735x619 --panel 65

# The summary's hash is FNV-1a 64 over the bytes of the default output, newlines included.
fnv1a64() {
    local text=$1 hash=$((0xcbf29ce484222325)) i byte
    for ((i = 0; i < ${#text}; i++)); do
        printf -v byte '%d' "'${text:i:1}"
        hash=$(((hash ^ byte) * 0x100000001b3))
    done
    printf '%016x' "$hash"
}
summary=$("$trace" --depth 1 --summary) || fail "summary: exit status $?"
grep -qx 'Rectangle: 1' <<<"$summary" || fail "summary counts rectangles: $summary"
grep -qx 'MoveTo: 1' <<<"$summary" || fail "summary counts moves: $summary"
grep -qx 'LineTo: 12' <<<"$summary" || fail "summary counts lines: $summary"
grep -qE '^final point: 0x1\.2b[0-9a-f]*p\+7 0x1\.2[0-9a-f]*p\+7$' <<<"$summary" || fail "summary final point: $summary"
grep -qx "fnv1a64: $(fnv1a64 "$star"$'\n')" <<<"$summary" || fail "summary hash: $summary"

expect_error() { # expected message, arguments...
    local message=$1
    shift
    local out err status
    err=$("$trace" "$@" 2>&1 >/dev/null)
    status=$?
    out=$("$trace" "$@" 2>/dev/null)
    [ "$status" -eq 2 ] || fail "$*: exit status $status, expected 2"
    [ -z "$out" ] || fail "$*: printed to stdout: $out"
    [ "$(sed -n 1p <<<"$err")" = "frostelle-trace: $message" ] || fail "$*: message: $err"
    [[ "$(sed -n 2p <<<"$err")" == usage:* ]] || fail "$*: no usage line: $err"
    [ "$(wc -l <<<"$err")" -eq 2 ] || fail "$*: more than two lines: $err"
}
expect_error "unknown option '--bogus'" --bogus
expect_error "--depth is required"
expect_error "--depth needs a value" --depth
expect_error "--depth: 'x' is not a number" --depth x
expect_error "--depth: 13 is outside 0..12" --depth 13
expect_error "--client: '-1' is negative" --depth 0 --client -1x5
expect_error "--panel: '4294967296' is not a 32-bit integer" --depth 0 --panel 4294967296

"$trace" --help | grep -q '^usage: frostelle-trace' || fail "--help prints the usage"

# --time: the first press, then the median, minimum and maximum of the others, in that order.
expect_error "--time: needs at least one press" --depth 1 --time 0
expect_error "--summary and --time exclude each other" --depth 1 --time 3 --summary
timed=$("$trace" --depth 5 --time 7 --client 300x200 --outer 308x239 2>/dev/null) || fail "--time: exit status $?"
[ "$(cut -d: -f1 <<<"$timed" | tr '\n' ' ')" = "first median min max " ] || fail "--time lines: $timed"
grep -qvE '^[a-z]+: [0-9]+\.[0-9]{2} ms$' <<<"$timed" && fail "--time format: $timed"
awk '{ v[$1] = $2 } END { exit !(v["min:"] <= v["median:"] && v["median:"] <= v["max:"]) }' <<<"$timed" ||
    fail "--time: min, median and max out of order: $timed"
once=$("$trace" --depth 2 --time 1 2>/dev/null) || fail "--time 1: exit status $?"
grep -qxE 'first: [0-9]+\.[0-9]{2} ms' <<<"$once" || fail "--time 1 prints the first press alone: $once"
"$trace" --depth 2 --time 2 --client 0x0 >/dev/null 2>&1 && fail "--time on an empty client area succeeds"

if [ -w /dev/full ]; then
    "$trace" --depth 3 >/dev/full 2>/dev/null && fail "a failed write is reported as success"
fi

# Pictures and the options that answer at once: exit status, a pattern that stderr must match
# (empty: stderr stays empty, also without XDG_RUNTIME_DIR) and the arguments; @ stands for a
# temporary folder. Each runs in the environment's locale and again in the C locale of a system
# or script without LANG, where file names are UTF-8 all the same.
out=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-trace.XXXXXX")
trap 'rm -rf "$out"' EXIT
ln -s /dev/full "$out/full.png" # a device behind a picture's name stays a device
# A name of no known extension has one that the tool's list of them, which is the table of
# formats, lacks: the first of these, as the unit tests choose it.
known=$("$trace" --depth 0 -o none 2>&1 | sed -n '1s/.*no known extension (\(.*\))$/\1/p')
[ -n "$known" ] || fail "no list of the known extensions for a name without one"
unknown=
for candidate in jpg gif tif webp avif; do
    grep -qE "(^| )\.$candidate(,| |$)" <<<"$known" || { unknown=$candidate; break; }
done
[ -n "$unknown" ] || fail "every candidate is a known extension ($known): name another"
table=$(cat <<'TABLE'
0||--help
0||--version
0||-h
0||--depth 3 -o @/a.png
0||--depth 3 --output @/a.PPM
0||--depth 3 -o @/a.bmp
0||--depth 3 -o @/a.svg
0||--depth 3 -o @/a.pdf
0||--depth 3 --client 300x201 -o @/small.PDF
0||--depth 3 --png @/whole.png
0||--depth 3 --png @/every.png --every-call
0||--depth 3 --client 300x200 -o @/small.png
2|'@/a.UNKNOWN' has no known extension|--depth 3 -o @/a.UNKNOWN
2|--output needs a value|--depth 3 -o
2|--png and --output exclude each other|--depth 3 -o @/b.png --png @/c.png
2|--every-call and --output exclude each other|--depth 3 -o @/b.png --every-call
2|--collapsed and --every-call exclude each other|--depth 3 --collapsed --every-call
2|no room for the default frame|--depth 3 --client 2147483647x5
1|could not write @/missing/a.png: its folder does not exist|--depth 3 -o @/missing/a.png
1|could not write @/full.png: it is not a plain file|--depth 3 -o @/full.png
1|could not write /proc/a.png: no file can be made in its folder|--depth 3 -o /proc/a.png
1|leaves no drawing area|--depth 3 --client 60x100 -o @/none.png
0||--depth 2 -o @/Tiefe-ä.png
0||--depth 2 -o @/Tiefe-ö.svg
0||--depth 2 --png @/Fläche.png
TABLE
)
table=${table//UNKNOWN/$unknown}
for locale in environment C; do
    run=(env -u XDG_RUNTIME_DIR)
    [ "$locale" = C ] && run+=(-u LANG -u LANGUAGE -u LC_CTYPE LC_ALL=C)
    while IFS='|' read -r status pattern arguments; do
        [ -z "$status" ] && continue
        read -ra words <<<"${arguments//@/$out}"
        "${run[@]}" "$trace" "${words[@]}" >"$out/stdout" 2>"$out/stderr"
        actual=$?
        [ "$actual" -eq "$status" ] || fail "$arguments ($locale locale): exit status $actual, expected $status"
        if [ -z "$pattern" ]; then
            [ -s "$out/stderr" ] && fail "$arguments ($locale locale): stderr: $(cat "$out/stderr")"
        else
            # One line naming the problem, in English (ASCII: the folder is), bad arguments add the
            # usage line.
            lines=1
            [ "$status" -eq 2 ] && lines=2
            [ "$(wc -l <"$out/stderr")" -eq "$lines" ] \
                && head -n1 "$out/stderr" | grep -qF -- "${pattern//@/$out}" \
                && head -n1 "$out/stderr" | grep -q '^frostelle-trace: ' \
                && ! LC_ALL=C grep -q '[^ -~]' "$out/stderr" \
                || fail "$arguments ($locale locale): stderr: $(cat "$out/stderr")"
        fi
    done <<<"$table"
    # The names as they were given, in UTF-8, and nothing else beside them.
    for name in Tiefe-ä.png Tiefe-ö.svg Fläche.png; do
        [ -f "$out/$name" ] || fail "$locale locale: no file '$name' (the folder holds: $(ls "$out" | tr '\n' ' '))"
    done
    [ "$(ls "$out" | LC_ALL=C grep -c '[^ -~]')" -eq 3 ] || fail "$locale locale: other names than the three: $(ls "$out" | tr '\n' ' ')"
    rm -f "$out"/Tiefe-* "$out"/Fl*
done

# Root may write into /proc's folder, but its file system makes no files: said in English, as
# every message of the tool (the words of the window are German).
if [ "$(id -u)" -eq 0 ]; then
    message=$("$trace" --depth 3 -o /proc/a.png 2>&1 >/dev/null)
    [ "$message" = "frostelle-trace: could not write /proc/a.png: no file can be made in its folder (its file system takes no new files)" ] \
        || fail "/proc: $message"
fi

# The system's own error text stays English in a German environment too: a read-only file system
# (mounted in a private mount namespace) under a German locale made for the test. Where neither
# can be had, the check is left out.
german=$(mktemp -d /tmp/fXXXXXX)
mkdir "$german/nur-lesen"
if localedef -i de_DE -f UTF-8 "$german/de_DE.UTF-8" >/dev/null 2>&1 && unshare --mount true 2>/dev/null; then
    message=$(unshare --mount sh -c 'mount -t tmpfs -o ro tmpfs "$1/nur-lesen" && LOCPATH=$1 LC_ALL=de_DE.UTF-8 "$2" --depth 1 -o "$1/nur-lesen/a.png" 2>&1' sh "$german" "$trace")
    [ "$message" = "frostelle-trace: could not write $german/nur-lesen/a.png: no file can be made in its folder (Read-only file system)" ] \
        || fail "a German locale: $message"
else
    echo "note: no German locale (localedef, locales) or no private mount namespace: the German environment is not tried"
fi
rm -rf "$german"

# What the pictures hold: the drawing area of the client area, in every format the same pixels;
# the whole client area from --png, the same whether drawn fast or with every call.
[ -c /dev/full ] || fail "/dev/full is no longer a device"
[ "$(identify -format '%wx%h' "$out/a.png")" = 662x580 ] || fail "-o writes the 662x580 drawing area"
[ "$(identify -format '%wx%h' "$out/small.png")" = 235x200 ] || fail "-o follows --client"
[ "$(identify -format '%wx%h' "$out/whole.png")" = 727x580 ] || fail "--png writes the whole client area"
for other in a.PPM a.bmp; do
    [ "$(compare -metric AE "$out/a.png" "$out/$other" null: 2>&1)" = 0 ] || fail "$other differs from a.png"
done
/usr/bin/convert "$out/whole.png" -crop 662x580+65+0 +repage "$out/cropped.png"
[ "$(compare -metric AE "$out/a.png" "$out/cropped.png" null: 2>&1)" = 0 ] || fail "-o is --png right of the panel"
[ "$(compare -metric AE "$out/whole.png" "$out/every.png" null: 2>&1)" = 0 ] || fail "--png fast and --every-call differ"
if command -v rsvg-convert >/dev/null; then
    rsvg-convert "$out/a.svg" -o "$out/svg.png" || fail "rsvg-convert cannot read the SVG"
    [ "$(identify -format '%wx%h' "$out/svg.png")" = 662x580 ] || fail "the SVG is not 662x580"
fi
grep -q '<path id="figure" class="figure" d="M' "$out/a.svg" || fail "the SVG has no figure path"
# The vector pictures in the canvas's colours: the background where the PNG has it (inside the
# area, off the figure) and the pen where the PNG has the clearing rectangle's top line; and
# their figures through the MoveTo point and every kept LineTo point of the window's drawing.
pixel() { /usr/bin/convert "$1" -format "#%[hex:p{$2}]" info: | tr 'A-F' 'a-f'; }
background=$(pixel "$out/a.png" 10,300)
pen=$(pixel "$out/a.png" 10,0)
[ "$background" != "$pen" ] || fail "the PNG's background and pen are both $pen"
grep -q "<rect width=\"662\" height=\"580\" fill=\"$background\"/>" "$out/a.svg" || fail "the SVG's background is not the PNG's $background"
grep -q "stroke=\"$pen\"" "$out/a.svg" || fail "the SVG's pen is not the PNG's $pen"
kept=$(("$("$trace" --depth 3 --collapsed --summary | sed -n 's/^LineTo: //p')" + 1))
[ "$(grep -o 'id="figure" class="figure" d="[^"]*"' "$out/a.svg" | grep -oE -- '-?[0-9]+\.5 -?[0-9]+\.5' | wc -l)" -eq "$kept" ] \
    || fail "the SVG's figure has not the $kept points of the window's drawing"
if command -v python3 >/dev/null; then
    # The page's content stream, inflated: one m or l line for each point of the figure.
    content=$(python3 -c 'import sys, zlib; d = open(sys.argv[1], "rb").read(); a = d.index(b"stream\n") + 7; sys.stdout.write(zlib.decompress(d[a:d.index(b"\nendstream", a)]).decode())' "$out/a.pdf") \
        || fail "the PDF's content stream does not inflate"
    [ "$(grep -cE -- '^-?[0-9]+\.5 -?[0-9]+\.5 [ml]$' <<<"$content")" -eq "$kept" ] \
        || fail "the PDF's figure has not the $kept points of the window's drawing"
fi
for picture in svg pdf; do
    case $picture in
    svg) command -v rsvg-convert >/dev/null || continue
        rsvg-convert "$out/a.svg" -o "$out/colours.png" || { fail "rsvg-convert cannot read the SVG"; continue; } ;;
    pdf) command -v pdftocairo >/dev/null || continue
        pdftocairo -png -r 96 -singlefile "$out/a.pdf" "$out/colours" || { fail "pdftocairo cannot read the PDF"; continue; } ;;
    esac
    [ "$(pixel "$out/colours.png" 10,300)" = "$background" ] || fail "the $picture's background renders as $(pixel "$out/colours.png" 10,300), not $background"
    [ "$(pixel "$out/colours.png" 10,0)" = "$pen" ] || fail "the $picture's top line renders as $(pixel "$out/colours.png" 10,0), not $pen"
done
# The PDF: one page of the drawing area at 96 pixels per inch (0.75 pt a pixel, to the fraction),
# vectors only, and rendered at 96 dpi the drawing area's size.
for pdf in a.pdf:662x580:496.5x435 small.PDF:235x201:176.25x150.75; do
    IFS=: read -r name pixels points <<<"$pdf"
    [ "$(head -c 5 "$out/$name")" = "%PDF-" ] || fail "$name is no PDF"
    grep -aq "/MediaBox \[0 0 ${points/x/ }\]" "$out/$name" || fail "$name's page is not $points pt"
    grep -aqE '/(Image|Font)' "$out/$name" && fail "$name holds an image or a font"
    if command -v pdfinfo >/dev/null; then
        [ "$(pdfinfo "$out/$name" | sed -n 's/^Pages: *//p')" = 1 ] || fail "$name has not one page"
        pdfinfo "$out/$name" | grep -qx "Page size: *${points/x/ x } pts" || fail "pdfinfo reads another page size for $name: $(pdfinfo "$out/$name" | grep 'Page size')"
    fi
    if command -v pdftocairo >/dev/null; then
        pdftocairo -png -r 96 -singlefile "$out/$name" "$out/rendered" || fail "pdftocairo cannot read $name"
        [ "$(identify -format '%wx%h' "$out/rendered.png")" = "$pixels" ] || fail "$name rendered at 96 dpi is not $pixels"
    fi
done

# --client alone: the outer size is the client size plus the default frame.
[ "$("$trace" --depth 0 --client 1000x800 | head -n1)" = "Rectangle(0, 0, 1008, 839)" ] \
    || fail "--client without --outer adds the default frame"

# --help lists every option; --version names the project's version.
for option in --depth --client --outer --panel --collapsed --every-call --summary --png "-o, --output" "-h, --help" --version; do
    grep -q -- "^  $option " <<<"$("$trace" --help)" || fail "--help does not list $option"
done
if [ -n "$version" ]; then
    [ "$("$trace" --version)" = "frostelle-trace $version" ] || fail "--version: $("$trace" --version)"
fi

[ "$failures" -eq 0 ] && echo "all trace command line checks passed"
exit $((failures > 0))
