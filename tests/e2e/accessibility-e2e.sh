#!/usr/bin/env bash
# What a screen reader meets, through AT-SPI on a private session bus: the roles, names, the
# depth as a spin button with value and range, and a value set through it acting as typed.
set -u
program=$1
trace=$2
source "$(dirname "$0")/xsession.sh"

python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
command -v dbus-daemon >/dev/null || { echo "SKIP: dbus-daemon is not installed"; exit 77; }
[ -x "$launcher" ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
check() { "$python" "$(dirname "$0")/atspi-check.py" "$@"; }

dbus_pid=
launcher_pid=
stop_buses() {
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
    [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null
    e2e_cleanup
}
trap stop_buses EXIT

start_x
# A session bus of our own, and the accessibility bus on it.
dbus-daemon --session --nofork --print-address=4 4>"$e2e_work/bus" &
dbus_pid=$!
for i in $(seq 100); do
    [ -s "$e2e_work/bus" ] && break
    sleep 0.1
done
[ -s "$e2e_work/bus" ] || { echo "dbus-daemon did not start"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$e2e_work/bus")
export DBUS_SESSION_BUS_ADDRESS
"$launcher" --launch-immediately --a11y=1 >"$e2e_work/launcher.log" 2>&1 &
launcher_pid=$!
# Qt talks to the accessibility bus only when asked to or when a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export LC_ALL=C.UTF-8
start_program "$program"

check tree || fail "the accessible tree"

# 25 set through the value interface reads 25 until the focus leaves, then 12, as if typed.
click_at "${spin_edit_point[@]}"
check set 25 || fail "setting the value"
[ "$(check value)" = "25 25" ] || fail "after setting 25: $(check value)"
click_at "${button_point[@]}"
[ "$(check value)" = "12 12" ] || fail "after the press: $(check value)"
expect_drawing "$trace" 12 "25 set through the value interface"

check set 3 || fail "setting the value"
click_at "${button_point[@]}"
expect_drawing "$trace" 3 "3 set through the value interface"

alive || fail "the program died"
[ "$failures" -eq 0 ] && echo "all accessibility checks passed"
exit $((failures > 0))
