# Sourced by the scripts that run a test inside an X server of their own: start_xvfb WORK starts
# an Xvfb of 1600x1200 on the first free display, its log in WORK, sets xvfb_pid (for the caller
# to stop) and DISPLAY, and exits 1 when it does not come up.
start_xvfb() {
    local work=$1
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    exec 3>&-
    [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
}
