#!/usr/bin/env bash
# frostelle's own command line: --help and --version need no display, and without a display the
# program says which one it could not reach instead of Qt's abort.
set -u
program=$1
version=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
out=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-cli.XXXXXX")
trap 'rm -rf "$out"' EXIT

# A display number no server listens on.
free=90
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

# exit status | the start of stdout's first line, or all of stderr when the status is not 0 |
# environment and
# arguments (NAME=value words first). Every case runs without DISPLAY and WAYLAND_DISPLAY unless
# it sets them.
while IFS='|' read -r status first words; do
    [ -z "$status" ] && continue
    read -ra words <<<"${words//@/$free}"
    assignments=()
    while [ ${#words[@]} -gt 0 ] && [[ ${words[0]} == *=* ]]; do
        assignments+=("${words[0]}")
        words=("${words[@]:1}")
    done
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${assignments[@]}" \
        timeout 20 "$program" "${words[@]}" >"$out/stdout" 2>"$out/stderr"
    actual=$?
    first=${first//@/$free}
    [ "$actual" -eq "$status" ] || fail "${words[*]}: exit status $actual, expected $status"
    if [ "$status" -eq 0 ]; then
        [[ "$(head -n1 "$out/stdout")" == "$first"* ]] || fail "${words[*]}: printed $(head -n1 "$out/stdout")"
        [ -s "$out/stderr" ] && fail "${words[*]}: stderr: $(cat "$out/stderr")"
    else
        [ "$(cat "$out/stderr")" = "$first" ] || fail "${words[*]}: stderr: $(cat "$out/stderr")"
        [ -s "$out/stdout" ] && fail "${words[*]}: stdout: $(cat "$out/stdout")"
    fi
done <<TABLE
0|usage: frostelle [--help |--help
0|usage: frostelle [--help |-h
0|usage: frostelle [--help |--help-all
0|usage: frostelle [--help |DISPLAY=:@ --help-all
0|usage: frostelle [--help |-platform offscreen --help-all
0|frostelle $version|--version
0|frostelle $version|-v
0|frostelle $version|DISPLAY=:@ -platform xcb --version
0|frostelle $version|-reverse -stylesheet x.qss --version
1|frostelle: no display: neither DISPLAY nor WAYLAND_DISPLAY is set|
1|frostelle: no display: neither DISPLAY nor WAYLAND_DISPLAY is set|--depth 3
1|frostelle: cannot open the window: no X display at ':@' (DISPLAY)|DISPLAY=:@
1|frostelle: cannot open the window: no X display at ':@' (-display)|-display :@
1|frostelle: cannot open the window: no X display at ':@' (DISPLAY) and no Wayland display at 'frostelle-none' (WAYLAND_DISPLAY)|DISPLAY=:@ WAYLAND_DISPLAY=frostelle-none
1|frostelle: no display: DISPLAY is not set|-platform xcb
1|frostelle: cannot open the window: no X display at ':@' (DISPLAY)|QT_QPA_PLATFORM=wayland;xcb DISPLAY=:@
1|frostelle: no display: WAYLAND_DISPLAY is not set|-platform wayland
1|frostelle: cannot open the window: no Wayland connection at file descriptor 99 (WAYLAND_SOCKET)|WAYLAND_SOCKET=99 -platform wayland
1|frostelle: cannot open the window: no Wayland connection at file descriptor x (WAYLAND_SOCKET)|WAYLAND_SOCKET=x WAYLAND_DISPLAY=frostelle-none -platform wayland
1|frostelle: no display: neither DISPLAY nor WAYLAND_DISPLAY is set, nor XDG_RUNTIME_DIR for Wayland's default wayland-0|XDG_RUNTIME_DIR=
1|frostelle: no display: WAYLAND_DISPLAY is not set, nor XDG_RUNTIME_DIR for Wayland's default wayland-0|XDG_RUNTIME_DIR= -platform wayland
1|frostelle: cannot open the window: no Wayland display at 'frostelle-none' (WAYLAND_DISPLAY; XDG_RUNTIME_DIR is not set)|XDG_RUNTIME_DIR= WAYLAND_DISPLAY=frostelle-none -platform wayland
1|frostelle: cannot open the window: no X display at ':@' (DISPLAY), nor XDG_RUNTIME_DIR for Wayland's default wayland-0|XDG_RUNTIME_DIR= DISPLAY=:@
TABLE

# --help tells the menu's entries and shortcuts and the exit codes.
help=$(env -u DISPLAY "$program" --help)
for text in "Bild speichern" "Ctrl+S" "Bild kopieren" "Ctrl+Shift+C" "Drucken …" "Ctrl+P" "PDF" "Beenden" "Ctrl+Q" "-platform NAME" "Exit status"; do
    grep -qF -- "$text" <<<"$help" || fail "--help does not mention $text"
done

# --help-all is --help and then Qt's own options: those a Qt program's --help-all lists
# (QCommandLineParser), the X11 platform's and the widgets'.
help_all=$(env -u DISPLAY "$program" --help-all)
[[ $help_all == "$help"$'\n'* ]] || fail "--help-all does not begin with --help's text"
for option in -platform -platformpluginpath -platformtheme -plugin -qmljsdebugger \
    -qwindowgeometry -qwindowicon -qwindowtitle -reverse -session \
    -display -geometry -title -icon -name -style -stylesheet -widgetcount; do
    grep -qE -- "^  $option( |\$)" <<<"${help_all#"$help"}" || fail "--help-all does not list $option"
done

# A platform without a display opens the window as always: still running when the time is up.
# So does one that Qt falls back on when the first of a list finds no display.
for platform in offscreen 'wayland;offscreen'; do
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 3 "$program" -platform "$platform" >"$out/stdout" 2>&1
    [ $? -eq 124 ] || fail "-platform $platform did not keep the window open: $(cat "$out/stdout")"
done

# In the C locale of a system or script without LANG the window opens as quietly as elsewhere.
env -u DISPLAY -u WAYLAND_DISPLAY -u LANG -u LANGUAGE -u LC_CTYPE LC_ALL=C \
    timeout 3 "$program" -platform offscreen >"$out/stdout" 2>"$out/stderr"
status=$?
[ "$status" -eq 124 ] || fail "in the C locale the window did not stay open (status $status): $(cat "$out/stderr")"
[ -s "$out/stderr" ] && fail "in the C locale the program says: $(cat "$out/stderr")"

[ "$failures" -eq 0 ] && echo "all frostelle command line checks passed"
exit $((failures > 0))
