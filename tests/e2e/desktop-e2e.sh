#!/usr/bin/env bash
# The real program on a desktop as users have it: bare X or under a reparenting window manager
# (openbox, GNOME's mutter or KDE's KWin), at a scale factor of 1, 1.5 or 2 on a 1600x1200 screen
# (or another). The outer frame's place and size, the first presses against frostelle-trace at the
# client area's device-pixel size, the keyboard on the button, and the strips a resize uncovers.
#
#   desktop-e2e.sh PROGRAM TRACE [openbox|mutter|kwin] [scale FACTOR] [screen WIDTHxHEIGHT]
set -u
source "$(dirname "$0")/xsession.sh"
program=$1
trace=$2
shift 2
manager=
scale=1
screen=1600x1200
read_configuration manager='openbox|mutter|kwin' scale screen -- "$@"
what="desktop checks (${manager:-no window manager}, scale $scale, $screen)"
export QT_SCALE_FACTOR=$scale

# Each manager as its desktop starts it on X11. mutter and KWin want the session bus, which is
# started first; KWin composites only where it is asked to (its OpenGL on Xvfb is slow).
case $manager in
    openbox) manager_command=(openbox --sm-disable) ;;
    mutter) manager_command=(mutter --x11 --replace --sm-disable) ;;
    kwin) manager_command=(env KWIN_COMPOSE=N kwin_x11 --replace) ;;
    *) manager_command=() ;;
esac

e2e_requires
case $manager in
    mutter | kwin) binary=${manager/kwin/kwin_x11} ;;
    *) binary=$manager ;;
esac
[ -z "$binary" ] || command -v "$binary" >/dev/null || skip "missing $binary (scripts/install-deps installs it)"
start_x "$screen"
start_bus
[ -z "$manager" ] || start_window_manager "${manager_command[@]}"
start_program "$program"

has_size() { [ "$(window_size)" = "$1" ]; }
framed() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
stored_frame() { [ "$(frame_geometry)" = "205 113 735 619" ]; }
inside_screen() {
    local x y w h
    read -r x y w h < <(frame_geometry)
    ((x >= 0 && y >= 0 && x + w <= ${screen%x*} && y + h <= ${screen#*x}))
}

if [ -n "$manager" ]; then
    poll 10 framed || fail "$manager put no frame round the window"
fi
if [ "$scale" = 1 ]; then
    # The stored outer frame, however thick the manager's frame is; the client area is the rest.
    poll 10 stored_frame || fail "the outer frame is at $(frame_geometry), not 205 113 735 619"
else
    poll 10 inside_screen || fail "the outer frame at $(frame_geometry) leaves the $screen screen"
fi
locate_controls

# Typed at once, before any click: the new window has the keyboard focus (given by the manager,
# or taken by the window without one), the field its text selected; Tab goes to "Zeichnen".
xdotool key --delay 20 5 Tab space
expect_drawing 5 "5, Tab and Space typed right after the start"

# The first presses: the exact figure for the client area in device pixels, one pixel wide; then
# the deepest.
for depth in 0 1 4 12; do
    type_depth_and_press "$depth"
    expect_drawing "$depth" "depth $depth typed"
done

# Where the frame stays once the program has settled it, not only where it passed.
[ "$scale" = 1 ] || inside_screen || fail "after the presses the outer frame at $(frame_geometry) leaves the $screen screen"

# The keyboard on the button: Tab from the depth control, then Space.
click_control depth-editor
xdotool key --window "$window" ctrl+a BackSpace 2 Tab space
expect_drawing 2 "Space on \"Zeichnen\""

# A resize uncovers strips: the X server shows them in the form's colour before the program has
# painted a thing (it is stopped meanwhile). The window shrinks first, then grows back to the size
# the program gave it, within the screen.
read -r x y w h < <(window_geometry)
capture "$e2e_work/before.png"
colour=$(/usr/bin/convert "$e2e_work/before.png" -crop "1x1+$((w - 2))+$((h - 2))" -depth 8 txt:- \
    | grep -o '#[0-9A-F]\{6\}' | head -n1)
resize_window $((w - 120)) $((h - 120))
# Stopped before its size is read: a maximise the manager makes later uncovers only what the
# X server paints, and one it made before shows in the size.
kill -STOP "$program_pid"
# A manager may keep a window maximised along an axis (mutter 43 maximises one nearly the
# screen's size as it appears, KWin one as tall as the screen vertically): only what did shrink
# is uncovered. mutter 48 may answer the shrink itself by maximising the window, at once or a
# moment later: then it stays maximised whatever size is asked of it.
read -r shrunk_width shrunk_height < <(window_size | tr x ' ')
strips=()
((shrunk_width < w)) && strips+=("$((w - shrunk_width))x$h+$shrunk_width+0")
((shrunk_height < h)) && strips+=("${w}x$((h - shrunk_height))+0+$shrunk_height")
case $manager in
    mutter | kwin)
        [ ${#strips[@]} -gt 0 ] || echo "NOTE: $manager keeps the window at $(window_size) (maximised): a resize uncovers nothing"
        ;;
    *) has_size "$((w - 120))x$((h - 120))" || fail "the window did not shrink to $((w - 120))x$((h - 120)) but $(window_size)" ;;
esac
maximised() { xprop -id "$window" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_; }
grown_back() {
    has_size "${w}x$h" && return 0
    case $manager in mutter | kwin) maximised ;; *) return 1 ;; esac
}
xdotool windowsize "$window" "$w" "$h"
poll 10 grown_back || fail "the window did not grow back to ${w}x$h but $(window_size)"
has_size "${w}x$h" || echo "NOTE: $manager keeps the window maximised at $(window_size), not the ${w}x$h asked"
capture "$e2e_work/uncovered.png"
kill -CONT "$program_pid"
for strip in "${strips[@]}"; do
    colours=$(/usr/bin/convert "$e2e_work/uncovered.png" -crop "$strip" +repage -depth 8 -format %c \
        histogram:info:- | grep -o '#[0-9A-F]\{6\}' | sort -u)
    [ "$colours" = "$colour" ] \
        || fail "the strip $strip a resize uncovered shows $(echo $colours | cut -c1-60)..., not the form's $colour"
done
locate_controls
type_depth_and_press 3
expect_drawing 3 "after the window grew back"

# A size the user drags to need not be a whole number of Qt's pixels at this scale (1000 screen
# pixels are 666.7 at 1.5): the canvas is the X window as it is, to the pixel.
resize_window $((w - 101)) $((h - 101))
type_depth_and_press 1
expect_drawing 1 "resized to $((w - 101))x$((h - 101))"

e2e_end "$what"
