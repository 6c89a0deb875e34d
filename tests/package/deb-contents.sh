#!/usr/bin/env bash
# The package's name, fields and files: what dpkg and apt see before installing it.
set -u
deb_dir=$1
version=$2
maintainer=$3
changelog=$4
arch=$(dpkg --print-architecture)
deb=$deb_dir/frostelle_${version}_$arch.deb
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

[ -f "$deb" ] || { echo "FAIL: no $deb (found: $(ls "$deb_dir"))"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }

expect_field() { [ "$(field "$1")" = "$2" ] || fail "$1 is '$(field "$1")', not '$2'"; }
expect_field Package frostelle
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Maintainer "$maintainer"
expect_field Section math
expect_field Priority optional
description=$(field Description)
[ "$(head -n1 <<<"$description")" = "program that draws the Koch snowflake" ] \
    || fail "the synopsis is '$(head -n1 <<<"$description")'"
grep -q frostelle-trace <<<"$description" || fail "the description does not mention frostelle-trace"

# Depends is what dpkg-shlibdeps finds in the packaged binaries themselves, and it holds Qt's
# runtime libraries, its print support among them; besides them the package with Qt's German
# texts, which the program loads, and the packages of the libraries it opens itself (libcups, at
# the first print), which dpkg-shlibdeps does not see.
depends=$(field Depends)
dpkg-deb -x "$deb" "$work/tree"
mkdir "$work/tree/debian" && touch "$work/tree/debian/control"
found=$(cd "$work/tree" && dpkg-shlibdeps -O -e usr/bin/frostelle -e usr/bin/frostelle-trace 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
german=$(/usr/lib/qt6/bin/qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null)/qtbase_de.qm
translations=$(dpkg-query -S "$german" 2>/dev/null | head -n1 | cut -d: -f1)
[ -n "$translations" ] || fail "no installed package holds $german"
items() { sed 's/, */\n/g' <<<"$1" | LC_ALL=C sort; }
# The packages are named for what they hold: on this release, the ones that hold the libraries
# the programs load (Debian 13 renamed Qt's for 64-bit time: libqt6core6t64, and libcups2t64).
holder() { # path
    local holder
    holder=$(dpkg-query -S "$(readlink -f "$1")" 2>/dev/null | head -n1 | cut -d: -f1)
    [ -n "$holder" ] || holder=$(dpkg-query -S "$1" 2>/dev/null | head -n1 | cut -d: -f1)
    echo "$holder"
}
# libcups is opened at the first print rather than linked (src/window/print/CupsLibrary.h): the
# one the dynamic loader finds.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
cups=$(ls /usr/lib/"$multiarch"/libcups.so.2 /lib/"$multiarch"/libcups.so.2 2>/dev/null | head -n1)
[ -n "$cups" ] || fail "libcups.so.2, which frostelle opens, is not installed"
cups_entry=$(items "$depends" | grep -E "^$(holder "$cups") ")
[ -n "$found" ] && [ "$(items "$depends")" = "$(items "$found, $translations, $cups_entry")" ] \
    || fail "Depends is '$depends', not dpkg-shlibdeps's '$found', $translations and libcups's package"
libraries=$(ldd "$work/tree/usr/bin/frostelle" | awk '$2 == "=>" { print $1, $3 }'; echo "libcups.so.2 $cups")
for soname in libc.so.6 libstdc++.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6 libQt6PrintSupport.so.6 libcups.so.2; do
    path=$(awk -v name="$soname" '$1 == name { print $2 }' <<<"$libraries")
    [ -n "$path" ] || { fail "frostelle does not load $soname"; continue; }
    holder=$(holder "$path")
    [ -n "$holder" ] || { fail "no installed package holds $path"; continue; }
    grep -qE "(^|, )${holder//+/\\+} \(>= [0-9.]+\)" <<<"$depends" \
        || fail "Depends lacks $holder (which holds $soname) with a version: $depends"
done

# Exactly these files, owned by root, with the modes Debian expects.
expected="./usr/bin/frostelle
./usr/bin/frostelle-trace
./usr/share/applications/org.frostelle.Frostelle.desktop
./usr/share/doc/frostelle/changelog.gz
./usr/share/doc/frostelle/copyright
./usr/share/icons/hicolor/128x128/apps/org.frostelle.Frostelle.png
./usr/share/icons/hicolor/16x16/apps/org.frostelle.Frostelle.png
./usr/share/icons/hicolor/256x256/apps/org.frostelle.Frostelle.png
./usr/share/icons/hicolor/32x32/apps/org.frostelle.Frostelle.png
./usr/share/icons/hicolor/48x48/apps/org.frostelle.Frostelle.png
./usr/share/icons/hicolor/64x64/apps/org.frostelle.Frostelle.png
./usr/share/icons/hicolor/scalable/apps/org.frostelle.Frostelle.svg
./usr/share/man/man1/frostelle-trace.1.gz
./usr/share/man/man1/frostelle.1.gz
./usr/share/metainfo/org.frostelle.Frostelle.metainfo.xml"
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | LC_ALL=C sort)
[ "$files" = "$(LC_ALL=C sort <<<"$expected")" ] \
    || fail "the package's files differ from the expected ones: $(diff <(LC_ALL=C sort <<<"$expected") <(echo "$files") | grep '^[<>]' | tr '\n' ' ')"
while read -r mode owner _ _ _ path _; do
    case $mode in
    d*) want=drwxr-xr-x ;;
    *) [[ $path == ./usr/bin/* ]] && want=-rwxr-xr-x || want=-rw-r--r-- ;;
    esac
    [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
    [ "$owner" = root/root ] || fail "$path belongs to $owner"
done <<<"$listing"

for binary in frostelle frostelle-trace; do
    file "$work/tree/usr/bin/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done

# Copyright and changelog as Debian wants them: a machine-readable MIT copyright, the project's
# changelog compressed without a name or time stamp.
copyright=$work/tree/usr/share/doc/frostelle/copyright
head -n1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "the copyright file is not in Debian's machine-readable format"
grep -q '^License: MIT$' "$copyright" || fail "the copyright file does not name the MIT licence"
packaged_changelog=$work/tree/usr/share/doc/frostelle/changelog.gz
cmp -s <(zcat "$packaged_changelog") "$changelog" || fail "changelog.gz is not the project's changelog"
[ "$(od -An -tx1 -j4 -N4 "$packaged_changelog" | tr -d ' ')" = 00000000 ] || fail "changelog.gz carries a time stamp"

[ "$failures" -eq 0 ] && echo "package fields and contents are as expected"
exit $((failures > 0))
