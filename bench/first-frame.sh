#!/usr/bin/env bash
# How long Frostelle takes from its exec to its first frame, against a bare Qt Widgets window of
# the same size with a label, a spin box and a button (bench/start/BareWindow.cpp), under each
# desktop that is installed: X11 (Xvfb and openbox), Weston, mutter and KWin on Wayland (and sway,
# where it is). kwin-no-checks is KWin as the end-to-end tests start it, with
# KWIN_WAYLAND_NO_PERMISSION_CHECKS=1: that KWin 5.27 reads the whole executable of each client
# that connects, twice, which a KWin that checks permissions does not. Frostelle twice: the binary `make run` starts (scripts/run-frostelle) and the one
# the package installs (stripped, as `cmake --install --strip` and CPack leave it).
#
#   bench/first-frame.sh [BUILD] [--runs N] [--program LABEL=PATH]... [DESKTOP...]
#
# BUILD is a build with the benchmarks (default build/bench, as `make bench` makes it); --program
# adds another program to set beside them (an older build's, say). The programs start in turn, N
# times each (default 15), after one start each that is not counted; the table gives each one's
# median in ms and its median against the bare window's. Each desktop is started on its own and
# stopped again by its process id.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$root/build/bench
runs=15
desktops=()
extra=()
while [ $# -gt 0 ]; do
    case $1 in
    --runs) runs=$2; shift ;;
    --program) extra+=("$2"); shift ;;
    openbox | weston | mutter | kwin | kwin-no-checks | sway) desktops+=("$1") ;;
    *) build=$(cd "$1" && pwd) || exit 2 ;;
    esac
    shift
done
[ ${#desktops[@]} -gt 0 ] || desktops=(openbox weston mutter kwin kwin-no-checks sway)

parts=$build/bench/start
for part in bare-window first-frame first-frame-hook.so; do
    [ -e "$parts/$part" ] || { echo "no $parts/$part: build with the bench preset (make bench)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-first-frame.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The binary make run starts, as scripts/run-frostelle finds it.
run_binary=$("$root/scripts/run-frostelle" --binary "$build") || exit 1
cmake --install "$build" --strip --prefix "$work/package" >/dev/null || exit 1
package_binary=$work/package/bin/frostelle
size() { echo "$(($(stat -c %s "$1") / 1000)) kB"; }
echo "make run's binary: $(size "$run_binary"); the package's: $(size "$package_binary")"

# One desktop in a subshell of its own: the session helpers' cleanup stops what it started.
measure() { # desktop
    (
        source "$root/tests/e2e/xsession.sh"
        export HOME=$e2e_work/home XDG_CONFIG_HOME=$e2e_work/home/.config
        mkdir -p "$XDG_CONFIG_HOME"
        socket=frostelle
        case $1 in
        openbox)
            command -v openbox >/dev/null || exit 77
            start_x 1600x1200
            start_window_manager openbox
            export QT_QPA_PLATFORM=xcb
            unset WAYLAND_DISPLAY
            ;;
        *)
            unset DISPLAY
            start_session_bus
            case $1 in
            weston)
                command -v weston >/dev/null || exit 77
                compositor=(weston --backend=headless-backend.so --no-config --width=1600
                    --height=1200 --socket="$socket" --idle-time=0)
                ;;
            mutter)
                command -v mutter >/dev/null || exit 77
                compositor=(mutter --headless --wayland --no-x11 --virtual-monitor 1600x1200
                    --wayland-display "$socket")
                ;;
            kwin | kwin-no-checks)
                command -v kwin_wayland >/dev/null || exit 77
                compositor=("$(command -v kwin_wayland)")
                [ "$1" = kwin-no-checks ] && export KWIN_WAYLAND_NO_PERMISSION_CHECKS=1
                # Debian's kwin_wayland carries a file capability that a container may refuse
                # to execute; its dynamic loader runs it without (tests/e2e/wayland-desktop-e2e.sh).
                if ! "${compositor[0]}" --version >/dev/null 2>&1; then
                    loader=$(readelf -l "${compositor[0]}" | sed -n 's/.*interpreter: \(.*\)]/\1/p')
                    compositor=(env KWIN_FORCE_OWN_QPA=1 "$loader" "${compositor[0]}")
                fi
                compositor+=(--virtual --width 1600 --height 1200 --socket "$socket")
                ;;
            sway)
                command -v sway >/dev/null || exit 77
                printf 'output * resolution 1600x1200\n' >"$e2e_work/sway.config"
                compositor=(env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1
                    WAYLAND_DISPLAY= sway --config "$e2e_work/sway.config")
                ;;
            esac
            "${compositor[@]}" >"$e2e_work/compositor.log" 2>&1 &
            manager_pid=$!
            if [ "$1" = sway ]; then
                # sway names its socket itself: the first wayland-N of the runtime folder.
                poll 30 compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" >/dev/null
                socket=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | head -n1)")
            fi
            poll 30 test -S "$XDG_RUNTIME_DIR/$socket" \
                || { echo "$1 did not start"; cat "$e2e_work/compositor.log"; exit 1; }
            export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
            ;;
        esac
        "$parts/first-frame" --hook "$parts/first-frame-hook.so" --runs "$runs" \
            bare="$parts/bare-window" "make run"="$run_binary" package="$package_binary" "${extra[@]}"
    )
}

labels=("make run" package)
for program in "${extra[@]}"; do labels+=("${program%%=*}"); done
header="| desktop | bare Qt ms |"
rule="|---|---|"
for label in "${labels[@]}"; do
    header+=" $label ms | ratio |"
    rule+="---|---|"
done
printf '\n%s\n%s\n' "$header" "$rule"
for desktop in "${desktops[@]}"; do
    result=$(measure "$desktop")
    status=$?
    if [ "$status" -eq 77 ]; then
        echo "| $desktop | not installed |"
        continue
    elif [ "$status" -ne 0 ]; then
        echo "| $desktop | failed: $(tr '\n' ' ' <<<"$result") |"
        continue
    fi
    # The launcher's lines: label, median, lowest, highest, median against the first program's.
    awk -v desktop="$desktop" '
        { n++; median[n] = $(NF - 3); ratio[n] = $NF }
        END {
            line = "| " desktop " | " median[1] " |"
            for (i = 2; i <= n; i++) line = line " " median[i] " | " ratio[i] " |"
            print line
        }' <<<"$result"
done
