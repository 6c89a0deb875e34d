#!/usr/bin/env bash
# The real program in a real X server: typed depths, mouse presses on the controls its
# accessible tree shows, a resized window; each picture compared pixel for pixel with the
# offscreen rendering of the same press.
set -u
source "$(dirname "$0")/xsession.sh"
e2e_begin "$@"

[ "$(window_size)" = 735x619 ] || fail "the window opens at 735x619, not $(window_size)"

for depth in 0 1 4 6; do
    type_depth_and_press "$depth"
    expect_drawing "$depth" "depth $depth typed"
done

# The extents the accessible tree gives are where the button is: a click just inside each of its
# corners presses it.
read -r x y w h <<<"${control_rect[draw]}"
inset=$(((w < h ? w : h) / 8 + 1))
depth=1
for corner in "$((x + inset)) $((y + inset))" "$((x + w - 1 - inset)) $((y + inset))" \
    "$((x + inset)) $((y + h - 1 - inset))" "$((x + w - 1 - inset)) $((y + h - 1 - inset))"; do
    click_control depth-editor
    xdotool key --window "$window" ctrl+a BackSpace $depth
    click_at $corner
    expect_drawing $depth "a click at ($corner), inside the corner of \"Zeichnen\""
    depth=$((depth + 1))
done

# The control's rules reach the drawing: 25 draws 12 ... is slow to trace, so 9 via the arrow.
type_depth_and_press "-3"
expect_drawing 0 "-3 pressed"
type_depth_and_press "8"
click_control depth-up
click_control draw
expect_drawing 9 "up arrow from 8"
type_depth_and_press "3"
click_control depth-down
click_control depth-down
click_control draw
expect_drawing 1 "down arrow twice from 3"

# A repaint keeps the picture: cover the window with another and take it away again.
type_depth_and_press "5"
expect_drawing 5 "depth 5 typed"
xdotool windowunmap --sync "$window"
xdotool windowmap --sync "$window"
expect_drawing 5 "after unmap and map"

resize_window 500 420
type_depth_and_press "3"
expect_drawing 3 "resized to 500x420"

e2e_end "end-to-end window checks"
