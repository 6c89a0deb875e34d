#!/usr/bin/env bash
# What a screen reader meets, through AT-SPI on the session's accessibility bus: the roles,
# names, the depth as a spin button with value and range, and a value set through it acting as
# typed.
set -u
source "$(dirname "$0")/xsession.sh"
e2e_begin "$@"

check() { "$e2e_python" "$e2e_dir/atspi-check.py" --pid "$program_pid" "$@"; }

check tree || fail "the accessible tree"

# 25 set through the value interface reads 25 until the focus leaves, then 12, as if typed.
click_control depth-editor
check set 25 || fail "setting the value"
[ "$(check value)" = "25 25" ] || fail "after setting 25: $(check value)"
click_control draw
[ "$(check value)" = "12 12" ] || fail "after the press: $(check value)"
expect_drawing 12 "25 set through the value interface"

check set 3 || fail "setting the value"
click_control depth-up
[ "$(check value)" = "4 4" ] || fail "the up arrow after setting 3: $(check value)"
click_control draw
expect_drawing 4 "3 set through the value interface, then the up arrow"

# The depth field's context menu speaks German, as the rest of the window: Qt's own translation.
# With the whole text selected the menu can cut, copy and delete (and has nothing more to select).
click_control depth-editor
xdotool key --window "$window" ctrl+a
xdotool click 3
poll 30 popup_shown || fail "the depth field's context menu did not open"
menu=$(check menu | paste -sd '|')
xdotool key Escape
poll 30 no_popup_shown || fail "Escape did not close the depth field's context menu"
wanted="Ausschneiden|Kopieren|Löschen"
[ "$menu" = "$wanted" ] || fail "the context menu reads \"$menu\", not \"$wanted\""

e2e_end "accessibility checks"
