#!/usr/bin/env bash
# Odd window sizes, then many presses at random depths with resizes in between. Afterwards the
# program is alive and its last picture is the offscreen rendering of that press.
set -u
program=$1
trace=$2
presses=${STRESS_PRESSES:-200}
source "$(dirname "$0")/xsession.sh"

start_x 4200x3200
start_program "$program"

# Extreme windows: 1x1, narrower than the panel (a scroll bar, the figure left of the panel's
# edge), very large.
for size in "1 1" "40 300" "64 64"; do
    xdotool windowsize --sync "$window" $size
    xdotool key --window "$window" Tab space # reach and press the button without the mouse
    sleep 0.2
    alive || fail "died at window size $size"
done
xdotool windowsize --sync "$window" 4000 3000
type_depth_and_press 5
expect_drawing "$trace" 5 "4000x3000"

RANDOM=20261222
for ((i = 1; i <= presses; i++)); do
    if ((i % 5 == 0)); then
        xdotool windowsize "$window" $((100 + RANDOM % 1100)) $((200 + RANDOM % 700))
    fi
    type_depth_and_press $((RANDOM % 9))
    if ((i % 50 == 0)); then
        alive || { fail "died after $i presses"; break; }
    fi
done
xdotool windowsize --sync "$window" 700 500
sleep 0.3
last=$((RANDOM % 9))
type_depth_and_press "$last"
expect_drawing "$trace" "$last" "after $presses presses"

alive || fail "the program died"
[ "$failures" -eq 0 ] && echo "all stress checks passed"
exit $((failures > 0))
