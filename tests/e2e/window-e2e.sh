#!/usr/bin/env bash
# The real program in a real X server: typed depths, mouse presses, a resized window; each
# picture compared pixel for pixel with the offscreen rendering of the same press.
set -u
program=$1
trace=$2
source "$(dirname "$0")/xsession.sh"

start_x
start_program "$program"
[ "$(window_size)" = 735x619 ] || fail "the window opens at 735x619, not $(window_size)"

for depth in 0 1 4 6; do
    type_depth_and_press "$depth"
    expect_drawing "$trace" "$depth" "depth $depth typed"
done

# The control's rules reach the drawing: 25 draws 12 ... is slow to trace, so 9 via the arrow.
type_depth_and_press "-3"
expect_drawing "$trace" 0 "-3 pressed"
type_depth_and_press "8"
click_at 50 86 # the up arrow
click_at "${button_point[@]}"
expect_drawing "$trace" 9 "up arrow from 8"

# A repaint keeps the picture: cover the window with another and take it away again.
xdotool windowunmap --sync "$window"
xdotool windowmap --sync "$window"
expect_drawing "$trace" 9 "after unmap and map"

xdotool windowsize --sync "$window" 500 420
type_depth_and_press "3"
expect_drawing "$trace" 3 "resized to 500x420"

alive || fail "the program died"
[ "$failures" -eq 0 ] && echo "all end-to-end window checks passed"
exit $((failures > 0))
