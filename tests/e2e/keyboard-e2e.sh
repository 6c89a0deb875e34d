#!/usr/bin/env bash
# Real keyboard and mouse input in a real X server: Enter and Space on the focused button, dead
# keys and Compose in the depth field, a click into the field of an inactive window, the field's
# context menu, middle-click paste. Each outcome is read from what the next press draws.
set -u
program=$1
trace=$2
source "$(dirname "$0")/xsession.sh"

for tool in setxkbmap xmessage; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

start_x
# A keyboard with dead keys (US international) and Compose on the right Alt key.
setxkbmap -layout us -variant intl -option compose:ralt || { echo "setxkbmap failed"; exit 1; }
# Composing needs the locale's Compose table, as on any desktop.
export LC_ALL=C.UTF-8
start_program "$program"

# The field holds "4" with the cursor at its end; then one key sequence; then a mouse press.
compose_into_four() { # expected depth, what, keys...
    local depth=$1 what=$2
    shift 2
    click_at "${spin_edit_point[@]}"
    xdotool key --window "$window" ctrl+a BackSpace 4
    xdotool key --window "$window" --delay 50 "$@"
    click_at "${button_point[@]}"
    expect_drawing "$trace" "$depth" "$what"
}

# Enter, keypad Enter and Space press the focused "Zeichnen".
for key in Return KP_Enter space; do
    case $key in Return) depth=3 ;; KP_Enter) depth=5 ;; space) depth=2 ;; esac
    click_at "${spin_edit_point[@]}"
    xdotool key --window "$window" ctrl+a BackSpace "$depth" Tab
    xdotool key --window "$window" "$key"
    expect_drawing "$trace" "$depth" "$key on the focused button"
done

# Composed characters are refused as typed ones are: the field keeps "4".
compose_into_four 4 "dead_acute e" dead_acute e
compose_into_four 4 "dead_circumflex 1" dead_circumflex 1
compose_into_four 4 "Compose - - ." Multi_key minus minus period

# A click into the field of an inactive window places the cursor and selects nothing. The field
# has the focus; another client takes the input focus and goes away; then a click at the field's
# left edge and a typed "1": "1" before the "0" gives 10, a selected "0" would give 1.
click_at "${spin_edit_point[@]}"
xdotool key --window "$window" ctrl+a BackSpace 0
xmessage -geometry +900+700 "Frostelle e2e" &
other_pid=$!
other=
for i in $(seq 100); do
    other=$(xdotool search --onlyvisible --class "^Xmessage$" 2>/dev/null | head -n1 || true)
    [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$other" ] || fail "xmessage did not appear"
xdotool windowfocus --sync "$other"
kill "$other_pid"
wait "$other_pid" 2>/dev/null
# The server hands the focus back to the root window once the other client has gone.
for i in $(seq 100); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" != "$other" ] && break
    sleep 0.1
done
sleep 0.3
xdotool mousemove --window "$window" 10 "${spin_edit_point[1]}" click 1
xdotool key --window "$window" 1
click_at "${button_point[@]}"
expect_drawing "$trace" 10 "a click into the inactive window's field"

# The context menu does not rewrite "25" to "12", and closing it leaves the cursor where it was.
click_at "${spin_edit_point[@]}"
xdotool key --window "$window" ctrl+a BackSpace 2 5
xdotool mousemove --window "$window" "${spin_edit_point[@]}" click 3
sleep 0.5
xdotool key Escape
sleep 0.2
xdotool key --window "$window" BackSpace
click_at "${button_point[@]}"
expect_drawing "$trace" 2 "25, context menu, Backspace"

# Middle-click pastes the primary selection unfiltered: "0x0B" reads as 11 (filtered it would
# be "00", nothing pasted "").
click_at "${spin_edit_point[@]}"
xdotool key --window "$window" ctrl+a BackSpace
printf '%s' "0x0B" | xclip -selection primary -loops 1 &
owner=$!
sleep 0.3
xdotool mousemove --window "$window" "${spin_edit_point[@]}" click 2
wait "$owner" 2>/dev/null
click_at "${button_point[@]}"
expect_drawing "$trace" 11 "middle-click paste"

alive || fail "the program died"
[ "$failures" -eq 0 ] && echo "all keyboard checks passed"
exit $((failures > 0))
