#!/usr/bin/env bash
# Saving and copying in the real window: Ctrl+S, the context menu and the Menu key, Qt's own
# file dialog typed into, the clipboard read back; every file compared with what
# frostelle-trace -o writes for the same window (in screen pixels, so also under a scale factor),
# and Ctrl+Q ending the program.
set -u
source "$(dirname "$0")/xsession.sh"

# The file dialog keeps its settings in the home folder: a private one.
export HOME=$e2e_work/home
mkdir "$HOME"
e2e_begin "$1" "$2"
saved=$e2e_work/saved
mkdir "$saved"

# The waits below are long and end as soon as their condition holds: under the address
# sanitizer, beside other tests, Qt's file dialog can take many seconds to open the first time.
save_dialog() { xdotool search --onlyvisible --name '^Bild speichern$' 2>/dev/null | head -n1; }
has_save_dialog() { [ -n "$(save_dialog)" ]; }

# Waits for the save dialog, types the path into its name field (which has the focus and the
# proposed name selected) and confirms with Enter.
answer_save_dialog() { # path
    poll 60 has_save_dialog || { fail "the save dialog did not open"; return 1; }
    local dialog
    dialog=$(save_dialog)
    xdotool windowfocus --sync "$dialog" 2>/dev/null
    xdotool key --window "$dialog" ctrl+a
    xdotool type --window "$dialog" --delay 5 -- "$1"
    xdotool key --window "$dialog" Return
    # The window closes on the press; xdotool's release may then miss the server, which would
    # keep Return down and swallow the next press of it.
    xdotool keyup Return
}

wait_for_file() {
    poll 30 test -s "$1" && return 0
    fail "$1 was not written"
    return 1
}

# frostelle-trace for the window as it is now, in screen pixels (which under a scale factor are
# not the form's): the client and outer sizes and the panel's width.
trace_window() { # depth, options...
    local depth=$1
    shift
    "$trace" --depth "$depth" --client "$(window_size)" --outer "$(outer_size)" \
        --panel "$panel_right" "$@" 2>/dev/null
}

# Waits until the window shows the press at this depth.
expect_press() { # depth, what
    trace_window "$1" --png "$e2e_work/expected-press.png" \
        || { fail "$2: frostelle-trace failed"; return 1; }
    expect_picture "$e2e_work/expected-press.png" "$2 (depth $1)"
}

# The file equals frostelle-trace -o for the window's sizes and the depth: pixels for PNG, bytes
# for SVG.
expect_file_like_trace() { # file, depth, what
    local file=$1 depth=$2 what=$3
    local expected=$e2e_work/expected.${file##*.}
    trace_window "$depth" -o "$expected" || { fail "$what: frostelle-trace failed"; return; }
    wait_for_file "$file" || return
    if [[ $file == *.svg ]]; then
        cmp -s "$file" "$expected" || fail "$what: the SVG differs from frostelle-trace -o"
    else
        local difference
        difference=$(/usr/bin/compare -metric AE "$file" "$expected" null: 2>&1)
        [ "$difference" = 0 ] || fail "$what: $difference pixels differ from frostelle-trace -o"
    fi
}

# Ctrl+S from the depth field, after a press at depth 4 in the window as it opens.
type_depth_and_press 4
expect_press 4 "depth 4"
xdotool key --window "$window" ctrl+s
answer_save_dialog "$saved/ctrl-s.png"
expect_file_like_trace "$saved/ctrl-s.png" 4 "Ctrl+S"

# The context menu at a point of the drawing area opens there; its first entry is "Bild
# speichern …", clicked.
# The height of one entry in the desktop's font, 8 points, in screen pixels.
entry_height=$(awk -v scale="${e2e_scale:-1}" 'BEGIN { printf "%d", 22 * scale }')
resize_window 640 500
type_depth_and_press 6
expect_press 6 "depth 6 at 640x500"
poll 30 no_popup_shown || fail "the save dialog is still open"
xdotool mousemove --window "$window" 400 300 click 3
poll 30 popup_shown || fail "the context menu did not open"
xdotool mousemove --window "$window" 440 $((300 + entry_height / 2)) click 1
answer_save_dialog "$saved/menu.svg"
expect_file_like_trace "$saved/menu.svg" 6 "context menu"

# The Menu key opens the same menu; Down twice and Return choose its second entry, which copies
# the picture as PNG.
xdotool mousemove 1590 1190 # a pointer resting on the menu would choose the entry under it
poll 30 no_popup_shown || fail "the save dialog is still open"
xdotool key --window "$window" Menu
poll 30 popup_shown || fail "the Menu key opened no menu"
xdotool key Down Down Return
xdotool keyup Return
copied=
for i in $(seq 300); do
    xclip -selection clipboard -t image/png -o >"$saved/copied.png" 2>/dev/null && [ -s "$saved/copied.png" ] && { copied=yes; break; }
    sleep 0.1
done
if [ -n "$copied" ]; then
    trace_window 6 -o "$e2e_work/expected-copy.png"
    difference=$(/usr/bin/compare -metric AE "$saved/copied.png" "$e2e_work/expected-copy.png" null: 2>&1)
    [ "$difference" = 0 ] || fail "the copied picture: $difference pixels differ"
else
    fail "nothing of type image/png on the clipboard"
fi

# Ctrl+Q ends the program. (Without a window manager nothing gives the window the focus back
# after the menu; the keys must go to it as a user's would.)
xdotool windowfocus --sync "$window"
# The window is gone before the keys' release reaches it: xdotool's X error says only that.
xdotool key --window "$window" ctrl+q 2>/dev/null
ended() { ! alive; }
poll 30 ended
if alive; then
    fail "Ctrl+Q did not end the program"
else
    wait "$program_pid"
    status=$?
    program_pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
fi

[ "$failures" -eq 0 ] && echo "all end-to-end save checks passed"
exit $((failures > 0))
