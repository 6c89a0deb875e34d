#!/usr/bin/env bash
# Bad input typed and pasted into the real window: each press draws the depth the control's
# rules give, and the program keeps answering.
set -u
source "$(dirname "$0")/xsession.sh"
e2e_begin "$@"

check() { # typed-or-pasted, text, expected depth
    local how=$1 text=$2 depth=$3
    if [ "$how" = type ]; then type_depth_and_press "$text"; else paste_depth_and_press "$text"; fi
    expect_drawing "$depth" "$how '${text:0:20}'"
    responsive || fail "not responsive after $how '${text:0:20}'"
}

check type "5abc" 5          # letters refused, the digit stays
check type "xyz" 0           # nothing admitted: empty reads 0
check type "-0" 0
check type "99999999999" 0   # beyond 32 bits: left as it is, reads 0
check type "2147483648" 0
check type "-2147483649" 0
check type "25" 12
check paste "Wort" 0
check paste "  +7" 7
check paste "0x0C" 12
check paste '$c' 12
check paste "$(head -c 1048576 /dev/zero | tr '\0' '7')" 0

# Enter is refused and changes nothing.
click_control depth-editor
xdotool key --window "$window" ctrl+a BackSpace 3 Return
click_control draw
expect_drawing 3 "3 then Enter"

e2e_end "bad input checks"
