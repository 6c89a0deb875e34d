#!/usr/bin/env bash
# Real keyboard and mouse input in a real X server without a window manager: keys typed right
# after the start, with no click, Enter and Space on the focused button, dead keys and Compose in
# the depth field, a click into the field of an inactive window, the field's context menu,
# middle-click paste. Each outcome is read from what the next press draws.
set -u
source "$(dirname "$0")/xsession.sh"
program=$1
trace=$2

e2e_requires
for tool in setxkbmap xmessage; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

start_x
# A keyboard with dead keys (US international) and Compose on the right Alt key, set before the
# program reads the keymap.
setxkbmap -layout us -variant intl -option compose:ralt || { echo "setxkbmap failed"; exit 1; }
# Composing needs the locale's Compose table, as on any desktop.
export LC_ALL=C.UTF-8
start_bus
# The pointer away from where the window appears: the X server's focus follows it there.
xdotool mousemove 0 0
start_program "$program"

# Without a window manager the window takes the keyboard focus as it first appears, as a manager
# would give it: a depth typed right after the start (no click), Tab and Space draw it.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
poll 10 has_focus || fail "the window did not take the keyboard focus"
xdotool type --delay 20 3
xdotool key --delay 20 Tab space
expect_drawing 3 "a depth, Tab and Space typed right after the start"

# Replaces the field's text by typed keys, with the cursor at its end. The pointer leaves first:
# a synchronous move to where it already is waits in vain for the motion.
type_into_depth() {
    xdotool mousemove 0 0
    click_control depth-editor
    xdotool key --window "$window" ctrl+a BackSpace "$@"
}

# The field holds "4"; then one key sequence; then a mouse press.
compose_into_four() { # expected depth, what, keys...
    local depth=$1 what=$2
    shift 2
    type_into_depth 4
    xdotool key --window "$window" --delay 50 "$@"
    click_control draw
    expect_drawing "$depth" "$what"
}

# Enter, keypad Enter and Space press the focused "Zeichnen".
for key in Return KP_Enter space; do
    case $key in Return) depth=3 ;; KP_Enter) depth=5 ;; space) depth=2 ;; esac
    type_into_depth "$depth" Tab
    xdotool key --window "$window" "$key"
    expect_drawing "$depth" "$key on the focused button"
done

# Enter in the field presses nothing: the picture of depth 2 stays while the field reads 4.
type_into_depth 4 Return KP_Enter
sleep 0.3
expect_drawing 2 "Enter in the depth field (no press)"

# Composed characters are refused as typed ones are: the field keeps "4".
compose_into_four 4 "dead_acute e" dead_acute e
compose_into_four 4 "dead_circumflex 1" dead_circumflex 1
compose_into_four 4 "Compose - - ." Multi_key minus minus period

# A click into the field of an inactive window places the cursor and selects nothing. The field
# has the focus; another client takes the input focus and goes away; then a click at the field's
# left edge and a typed "1": "1" before the "0" gives 10, a selected "0" would give 1.
type_into_depth 0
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
read -r x y w h <<<"${control_rect[depth-editor]}"
click_at "$((x + 2))" "$((y + h / 2))"
xdotool key --window "$window" 1
click_control draw
expect_drawing 10 "a click into the inactive window's field"

# The context menu does not rewrite "25" to "12", and closing it leaves the cursor where it was.
# The pointer is still where the typing clicked, in the field.
type_into_depth 2 5
xdotool click 3
poll 30 popup_shown || fail "the depth field's context menu did not open"
xdotool key Escape
poll 30 no_popup_shown || fail "Escape did not close the depth field's context menu"
xdotool key --window "$window" BackSpace
click_control draw
expect_drawing 2 "25, context menu, Backspace"

# Middle-click pastes the primary selection unfiltered: "0x0B" reads as 11 (filtered it would
# be "00", nothing pasted "").
type_into_depth
printf '%s' "0x0B" | xclip -selection primary -loops 1 &
owner=$!
sleep 0.3
xdotool click 2
wait "$owner" 2>/dev/null
click_control draw
expect_drawing 11 "middle-click paste"

e2e_end "keyboard checks"
