#!/usr/bin/env bash
# Odd window sizes, then many presses at random depths with resizes in between. Each press that
# can be checked draws the picture frostelle-trace paints for it: every press except the one
# right after a quick resize (the program may still be repainting what the resize uncovered),
# and every 25th press after a resize that the program has taken. The program stays alive.
# The presses come in parts, each a program and a test of its own, so that each reports within a
# minute:  stress-e2e.sh PROGRAM TRACE [PART PARTS]; part 1 also tries the odd sizes.
set -u
part=${3:-1}
parts=${4:-1}
presses=$((${STRESS_PRESSES:-200} / parts))
source "$(dirname "$0")/xsession.sh"
e2e_begin "$1" "$2" 4400x3300 # room for the window at 4000x3000 near the top left

# Extreme windows: 1x1, narrower than the panel (a scroll bar, the figure left of the panel's
# edge), very large.
if [ "$part" -eq 1 ]; then
    for size in "1 1" "40 300" "64 64"; do
        xdotool windowsize --sync "$window" $size
        xdotool key --window "$window" Tab space # reach and press the button without the mouse
        sleep 0.2
        alive || fail "died at window size $size"
    done
fi
resize_window 4000 3000
type_depth_and_press 5
expect_drawing 5 "4000x3000"

RANDOM=$((20261222 + part - 1))
checked=0
changed=0
previous=5
quick_resize=
unchecked=
for ((i = 1; i <= presses; i++)); do
    depth=$((RANDOM % 9))
    if ((i % 25 == 0)); then
        resize_window $((100 + RANDOM % 1100)) $((200 + RANDOM % 700))
        quick_resize=
    elif ((i % 5 == 0)); then
        xdotool windowsize "$window" $((100 + RANDOM % 1100)) $((200 + RANDOM % 700))
        quick_resize=yes
    fi
    # What the window shows before the press, to tell whether the press has to change it.
    if [ -n "$unchecked" ]; then
        capture "$e2e_work/before.png"
    else
        cp "$e2e_work/shown.png" "$e2e_work/before.png"
    fi
    unchecked=$quick_resize
    type_depth_and_press "$depth"
    if [ -z "$quick_resize" ]; then
        trace_png "$depth" "$e2e_work/expected.png" || { fail "press $i: frostelle-trace failed"; break; }
        if [ "$(drawing_area_difference "$e2e_work/before.png" "$e2e_work/expected.png")" != 0 ]; then
            changed=$((changed + 1))
        elif [ "$depth" != "$previous" ]; then
            echo "press $i: depth $depth after $previous at $(window_size) shows the same picture"
        fi
        expect_picture "$e2e_work/expected.png" "press $i (depth $depth after $previous)" || break
        checked=$((checked + 1))
    fi
    quick_resize=
    previous=$depth
    if ((i % 50 == 0)); then
        alive || { fail "died after $i presses"; break; }
    fi
done
echo "part $part of $parts: $checked of $presses presses compared with frostelle-trace, $changed of them changed the picture"
# Most presses change the picture; a press that does not draw shows here as well as above.
((changed * 2 > checked)) || fail "only $changed of $checked checked presses changed the picture"

resize_window 700 500
last=$((RANDOM % 9))
type_depth_and_press "$last"
expect_drawing "$last" "after $presses presses"

e2e_end "stress checks"
