#!/usr/bin/env bash
# The real program on the Wayland desktops most users run, with no X server at all: GNOME's
# mutter (headless, one virtual 1600x1200 monitor) and KDE's KWin (a virtual 1600x1200 output), at
# a scale factor of 1 or 2. The frame as the compositor has it, the keyboard focus of the new
# window, a depth, Tab and Space typed right after the start, and that depth-12 press saved with
# Ctrl+S through the file dialog, against frostelle-trace -o.
#
#   wayland-desktop-e2e.sh mutter|kwin PROGRAM TRACE [scale FACTOR] [borders SIZE|none]
#
# borders sets KWin's decoration border size (Normal, Large ...; KWin's default here draws no
# side borders); none has KWin draw no decoration at all, so that Qt draws its own frame (as where
# KWin has no decoration installed).
#
# Keys go in through the compositor's own interfaces (wayland-keys.py). What the program hears of
# the compositor (its focus, the frame it declares) is read from its Wayland log (WAYLAND_DEBUG).
set -u
source "$(dirname "$0")/xsession.sh"
compositor=$1
program=$2
trace=$3
shift 3
scale=1
borders=
read_configuration scale borders -- "$@"
what="Wayland checks ($compositor, scale $scale${borders:+, borders $borders})"
screen_width=1600
screen_height=1200
socket=frostelle
export QT_SCALE_FACTOR=$scale
# The file dialog keeps its settings in the home folder, and the compositors theirs: a private one.
export HOME=$e2e_work/home XDG_CONFIG_HOME=$e2e_work/home/.config XDG_CACHE_HOME=$e2e_work/home/.cache
mkdir -p "$HOME"
unset DISPLAY
# The keys are taps. A Wayland client repeats a held key itself, at the rate the compositor gives
# it (wl_keyboard.repeat_info): where the compositor stalls between delivering a press and its
# release (a loaded machine, a second or so), "12" would reach the depth as "111111111111112",
# which is no integer, and the press draws depth 0. Both compositors read their key repeat from
# settings in the private home: none.
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
printf '[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n' >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
printf '[Keyboard]\nKeyRepeat=nothing\n' >"$XDG_CONFIG_HOME/kcminputrc"
if [ "$borders" = none ]; then
    mkdir -p "$XDG_CONFIG_HOME"
    printf '[org.kde.kdecoration2]\nNoPlugin=true\n' >"$XDG_CONFIG_HOME/kwinrc"
elif [ -n "$borders" ]; then
    mkdir -p "$XDG_CONFIG_HOME"
    printf '[org.kde.kdecoration2]\nBorderSize=%s\nBorderSizeAuto=false\n' "$borders" >"$XDG_CONFIG_HOME/kwinrc"
fi

case $compositor in
    mutter) command -v mutter >/dev/null || skip "mutter is not installed (scripts/install-deps installs it)" ;;
    kwin)
        command -v kwin_wayland >/dev/null || skip "kwin_wayland is not installed (scripts/install-deps installs kwin-wayland)"
        [ -f /usr/share/plasma-wayland-protocols/fake-input.xml ] \
            || skip "plasma-wayland-protocols is not installed (scripts/install-deps installs it)"
        ;;
    *) echo "unknown compositor $compositor"; exit 2 ;;
esac
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
"$e2e_python" -c 'import gi; gi.require_version("Gio", "2.0")' 2>/dev/null \
    || skip "python3-gi is not installed (scripts/install-deps installs it)"
plugins=$(/usr/lib/qt6/bin/qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || true)
[ -f "$plugins/platforms/libqwayland-generic.so" ] \
    || skip "Qt's Wayland platform plugin (qt6-wayland) is not installed"

# The keys go through one typist for the whole test, fed line by line through a named pipe:
# mutter's seat has a keyboard only while its remote desktop session lasts.
keys_pid=
start_typist() {
    mkfifo "$e2e_work/keys"
    "$e2e_python" "$e2e_dir/wayland-keys.py" "$compositor" --from "$e2e_work/keys" \
        >"$e2e_work/keys.log" 2>&1 &
    keys_pid=$!
    exec 6>"$e2e_work/keys"
}
# A typist that has died makes a write fail, not the script end.
trap "" PIPE
keys() { echo "$*" >&6 || fail "the typist is gone: $(cat "$e2e_work/keys.log")"; }
trap '[ -n "$keys_pid" ] && kill "$keys_pid" 2>/dev/null; exec 6>&-; e2e_cleanup' EXIT

start_compositor() {
    local command=() environment=()
    case $compositor in
        mutter)
            # mutter's settings from the file above, not from dconf.
            environment+=(GSETTINGS_BACKEND=keyfile)
            command=(mutter --headless --wayland --no-x11 --virtual-monitor "${screen_width}x$screen_height"
                --wayland-display "$socket")
            ;;
        kwin)
            local binary
            binary=$(command -v kwin_wayland)
            command=("$binary")
            # Debian's kwin_wayland carries a file capability (cap_sys_resource, to raise its
            # scheduling limits). Where the process may not hold it (a container whose bounding set
            # lacks it) the kernel refuses to execute the file at all; its dynamic loader runs the
            # same binary without the capability. KWin's own platform plugin then needs telling
            # that the program is KWin, as the program's file is then the loader.
            if ! "$binary" --version >/dev/null 2>&1; then
                local loader
                loader=$(readelf -l "$binary" 2>/dev/null | sed -n 's/.*interpreter: \(.*\)]/\1/p')
                [ -n "$loader" ] && KWIN_FORCE_OWN_QPA=1 "$loader" "$binary" --version >/dev/null 2>&1 \
                    || skip "kwin_wayland cannot be executed here (its file capability is refused) nor through its loader"
                command=("$loader" "$binary")
                environment+=(KWIN_FORCE_OWN_QPA=1)
            fi
            # The test's own keys and window listing, which KWin keeps from unknown programs.
            environment+=(KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES=kwin_scripting.debug=true
                QT_SCALE_FACTOR=1)
            command+=(--virtual --width "$screen_width" --height "$screen_height" --socket "$socket")
            ;;
    esac
    env "${environment[@]}" "${command[@]}" >"$e2e_work/compositor.log" 2>&1 &
    manager_pid=$!
    poll 30 test -S "$XDG_RUNTIME_DIR/$socket" \
        || { echo "$compositor did not start"; cat "$e2e_work/compositor.log"; exit 1; }
    export WAYLAND_DISPLAY=$socket
    if [ "$compositor" = mutter ]; then
        poll 30 bus_has org.gnome.Mutter.RemoteDesktop \
            || { echo "mutter offers no RemoteDesktop interface"; cat "$e2e_work/compositor.log"; exit 1; }
    else
        poll 30 bus_has org.kde.KWin || { echo "KWin is not on the bus"; cat "$e2e_work/compositor.log"; exit 1; }
    fi
}

# The surfaces of the program that have been given the keyboard focus, in order; the first is
# the main window's. libwayland 1.23 writes an object as wl_surface#19, older ones wl_surface@19.
focused_surfaces() {
    grep -o 'wl_keyboard[@#][0-9]*\.enter([0-9]*, wl_surface[@#][0-9]*' "$e2e_work/program.log" \
        | sed 's/.*[@#]//'
}
main_window_focused() { [ -n "$(focused_surfaces | head -n1)" ]; }
# Another surface than the main window's has the focus now.
other_surface_focused() {
    local surfaces
    surfaces=$(focused_surfaces)
    [ "$(tail -n1 <<<"$surfaces")" != "$(head -n1 <<<"$surfaces")" ]
}

# The program's window as KWin has it, from a script KWin runs: "x y width height" of the frame,
# then of the client.
kwin_geometry() {
    local script=$e2e_work/geometry.js name=frostelle-geometry-$RANDOM id
    cat >"$script" <<'EOF'
// KWin 6 lists the windows with windowList, KWin 5 with clientList.
const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (let i = 0; i < windows.length; ++i) {
    const w = windows[i], f = w.frameGeometry, c = w.bufferGeometry;
    if (w.caption === "Koch'sche Frostelle")
        print("frostelle-geometry", f.x, f.y, f.width, f.height, c.x, c.y, c.width, c.height);
}
EOF
    id=$(dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
        org.kde.kwin.Scripting.loadScript "string:$script" "string:$name" | awk '/int32/ { print $2 }')
    [ -n "$id" ] || return 1
    # KWin 6 puts the loaded script at /Scripting/ScriptN, KWin 5 at /N.
    dbus-send --session --print-reply --dest=org.kde.KWin "/Scripting/Script$id" org.kde.kwin.Script.run \
        >/dev/null 2>&1 \
        || dbus-send --session --print-reply --dest=org.kde.KWin "/$id" org.kde.kwin.Script.run >/dev/null
    sleep 0.3
    dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
        org.kde.kwin.Scripting.unloadScript "string:$name" >/dev/null
    grep -o 'frostelle-geometry .*' "$e2e_work/compositor.log" | tail -n1 | cut -d' ' -f2-
}

# The frame's size under mutter, where Qt draws it: the size mutter last asked the main window
# for (a maximised window's, say), else, where mutter left the size to the program, the window
# geometry the program declares for it (which includes Qt's frame). With "before-dialog", as it
# was before the program made its next window (the save dialog, after the press): mutter may
# maximise the window or give it back its size meanwhile.
declared_frame_size() { # [before-dialog]
    local log=$e2e_work/program.log surface toplevel lines asked
    surface=$(grep -o 'get_xdg_surface(new id xdg_surface[@#][0-9]*' "$log" | head -n1 | sed 's/.*[@#]//')
    toplevel=$(grep -o 'get_toplevel(new id xdg_toplevel[@#][0-9]*' "$log" | head -n1 | sed 's/.*[@#]//')
    [ -n "$surface" ] && [ -n "$toplevel" ] || return 1
    lines=$(wc -l <"$log")
    [ "${1:-}" = before-dialog ] && lines=$(grep -n 'get_xdg_surface(' "$log" | sed -n '2s/:.*//p')
    asked=$(head -n "${lines:-0}" "$log" | grep -o "xdg_toplevel[@#]$toplevel\.configure([0-9]*, [0-9]*" \
        | tail -n1 | sed 's/.*(//; s/, /x/')
    if [ -n "$asked" ] && [ "$asked" != 0x0 ]; then
        echo "$asked"
        return
    fi
    head -n "${lines:-0}" "$log" | grep -o "xdg_surface[@#]$surface\.set_window_geometry([^)]*)" | tail -n1 \
        | sed 's/.*(\(.*\))/\1/' | awk -F', ' '{ print $3 "x" $4 }'
}

# The frame as it is now, into frame_size (WxH) and, under KWin, fx fy fw fh (KWin's frame) and
# cx cy cw ch (its client); under mutter the position is unknown.
read_frame() {
    if [ "$compositor" = kwin ]; then
        read -r fx fy fw fh cx cy cw ch < <(kwin_geometry)
        [ -n "${fh:-}" ] || return 1
        frame_size=${fw}x$fh
    else
        frame_size=$(declared_frame_size "$@")
        [ -n "$frame_size" ] || return 1
        fw=${frame_size%x*}
        fh=${frame_size#*x}
    fi
}

# The frame stays on the screen: under KWin where KWin puts it, under mutter (which places the
# window itself, and keeps it on the screen) its size.
check_frame() { # when [before-dialog]
    read_frame "${@:2}" || { fail "$1: the compositor shows no frame of the program"; return 1; }
    if [ "$compositor" = kwin ]; then
        echo "$1: KWin's frame ${fw}x$fh at ($fx, $fy), client ${cw}x$ch at ($cx, $cy)"
        ((fx >= 0 && fy >= 0 && fx + fw <= screen_width && fy + fh <= screen_height)) \
            || fail "$1: the frame ${fw}x$fh at ($fx, $fy) leaves the ${screen_width}x$screen_height screen"
    else
        echo "$1: the frame under mutter: $frame_size"
        ((fw <= screen_width && fh <= screen_height)) \
            || fail "$1: the frame $frame_size is larger than the ${screen_width}x$screen_height screen"
    fi
}

# A session bus of our own: mutter offers its RemoteDesktop interface there, KWin its scripting.
start_session_bus
start_compositor
start_typist

# The program with its Wayland log, which shows what the compositor tells it.
WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$program" >"$e2e_work/program.log" 2>&1 &
program_pid=$!
poll 30 main_window_focused || { fail "the window did not get the keyboard focus"; e2e_end "$what"; }

check_frame "at the start"
# Where the compositor draws the frame, it is the stored outer size as under X11 window managers.
[ "$scale" != 1 ] || [ "${frame_size:-}" = 735x619 ] || fail "the outer frame is ${frame_size:-unknown}, not 735x619"

# Typed at once, without a click: the depth replaces the field's selected text, Tab goes to
# "Zeichnen", Space presses it.
keys text:12 Tab space
keys ctrl+s
if poll 60 other_surface_focused; then
    # The save dialog has the focus, its name field the proposed name selected, in the private
    # home (there is no picture folder). A bare name: a path typed opens the name completer's
    # popup, which takes the keyboard on Wayland and, as it closes, may leave it with no window.
    # Under the sanitizers, beside other tests, the dialog may still be filling in as the first
    # keys come and lose them: while it is open and nothing is saved, the name is typed again.
    for attempt in 1 2 3; do
        sleep 1
        keys ctrl+a text:saved.png Return
        poll 20 test -s "$HOME/saved.png" && break
        other_surface_focused || break
    done
    poll 10 test -s "$HOME/saved.png" || fail "Ctrl+S wrote no $HOME/saved.png"
else
    fail "Ctrl+S opened no dialog that took the focus"
fi

# The saved drawing area against frostelle-trace for the same window: the client is the saved
# area and the panel, in device pixels; the outer size is the frame's (mutter may have maximised
# a window nearly the screen's size meanwhile).
check_frame "at the press" before-dialog
if [ -s "$HOME/saved.png" ]; then
    read -r width height < <(identify -format '%w %h' "$HOME/saved.png")
    panel=$(awk -v s="$scale" 'BEGIN { print int(65 * s + 0.5) }')
    client=$((width + panel))x$height
    echo "saved ${width}x$height: the client $client, the panel $panel"
    "$trace" --depth 12 --client "$client" --outer "$frame_size" --panel "$panel" \
        -o "$e2e_work/expected.png" 2>/dev/null || fail "frostelle-trace failed"
    difference=$(/usr/bin/compare -metric AE "$HOME/saved.png" "$e2e_work/expected.png" null: 2>&1)
    [ "$difference" = 0 ] || fail "the saved depth-12 press differs from frostelle-trace in $difference pixels"
fi

# The program's Wayland log, kept for a look after a failed run under a name of its own.
if [ "$failures" -gt 0 ]; then
    evidence=$(mktemp "${TMPDIR:-/tmp}/frostelle-wayland-log-XXXXXX")
    cp "$e2e_work/program.log" "$evidence" && echo "the program's Wayland log: $evidence"
fi
e2e_end "$what"
