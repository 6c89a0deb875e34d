#!/usr/bin/env bash
# The two commands as a new user of the other supported release meets them: on a Debian 13
# machine a minimal Debian 12 ("bookworm"), elsewhere a minimal Debian 13 ("trixie"), made with
# debootstrap, where the project's own scripts/install-deps installs what building and testing
# need, the default preset is built and its unit, window, desktop and package tests run, the page
# is built with that release's emscripten and its tests run, and the package built there is
# installed with apt-get, run and removed again.
# The root with its packages is made in the cache folder, and the run works on an overlay of it,
# so that the root stays as it was set up. Everything is mounted in a mount namespace of the
# test's own, which takes the mounts with it however the test ends. A run with the inputs of the
# last whole pass (the sources, the set-up, this script) skips every step and names that pass.
#
# The test runs in steps, each a ctest of its own that ctest reports as it ends (see
# frostelle_test_steps in cmake/FrostelleTests.cmake):
#   in-debian13.sh SOURCE CACHE STEP [JOBS]
# "root" makes the root when needed and this run's overlay with the sources; each later step
# mounts the overlay again and does one thing in it; "clean" removes the overlay and the root.
set -u
source_dir=$1
cache=$2
run_step=$3
# As many jobs as the machine has cores, up to 4: ctest runs other tests beside it.
jobs=${4:-$(nproc)}
((jobs > 4)) && jobs=4
# The release this machine runs is tested by the whole suite; the root is the other one.
if [ "$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")" = trixie ]; then
    release=bookworm name="Debian 12"
else
    release=trixie name="Debian 13"
fi
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/free-space.sh"

if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "building and entering a Debian root needs root or sudo without a password"
    exec sudo -n -E bash "$0" "$@"
fi
# Where / is no mount point of its own (inside a chroot) no namespace can make it private: there
# the mounts are undone by the clean-up below, and by the next run if this one is killed.
if [ -z "${FROSTELLE_OWN_MOUNTS:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
    FROSTELLE_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
command -v debootstrap >/dev/null || fail "debootstrap is not installed (scripts/install-deps installs it)"

# That release from the archive that this machine's apt uses for its own release.
mirror=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null \
    | grep -m1 '/debian/$')
mirror=${mirror%/}
[ -n "$mirror" ] || skip "apt on this machine uses no Debian archive"
wget -q -T 30 -t 2 -O /dev/null "$mirror/dists/$release/Release" \
    || skip "the Debian archive at $mirror cannot be reached"

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
base=$cache/$release
# The root runs no other architecture's tests and no browser: it is set up with the run and test
# sets only, and make's set-up there asks for no more. It has no documentation, manual pages or
# message catalogues, and none of the prebuilt variants of emscripten's libraries that the page is
# not built with (link-time optimisation, position independent code): 1.5 GB that no step reads.
sets="run test"
excludes="path-exclude=/usr/share/doc/*
path-exclude=/usr/share/man/*
path-exclude=/usr/share/info/*
path-exclude=/usr/share/locale/*
path-include=/usr/share/locale/locale.alias
path-exclude=/usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten/lto/*
path-exclude=/usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten/lto-pic/*
path-exclude=/usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten/pic/*"
setup_hash=$(printf '%s\n' "$sets" "$excludes" | cat - "$source_dir/scripts/install-deps" | sha256sum | cut -d' ' -f1)
started=$SECONDS

# No locale, as a fresh machine starts: what needs one must set it itself.
in_root() { # root, command...
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        TERM=dumb DEBIAN_FRONTEND=noninteractive SETS="$sets" "$@"
}
mount_system() { # root
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    cp /etc/resolv.conf "$1/etc/resolv.conf"
}
unmount_system() { # root
    umount -R "$1/dev" 2>/dev/null
    umount "$1/proc" 2>/dev/null
}
# Whatever is still mounted below a folder, innermost first.
unmount_under() {
    local point
    awk -v dir="$1" '{ gsub(/\\040/, " ", $2) } index($2, dir "/") == 1 { print $2 }' /proc/self/mounts \
        | sort -r | while read -r point; do umount "$point" 2>/dev/null || umount -l "$point"; done
}
unmount_under "$cache"

# The kept root: a fresh minbase with what the README asks of a new user's machine (make, sudo),
# then the project's own set-up, run as that user runs it.
work=$cache/run
root=$work/root
# The root goes with the run: 2.5 GB that a second run with the same inputs does not need (it
# skips, below), and that a run with other sources or set-up makes again.
if [ "$run_step" = clean ]; then
    rm -rf --one-file-system "$work" "$base" "$base.new"
    exit 0
fi
# The chain's inputs are the sources the root gets, its set-up and this script: with those of its
# last whole pass, every step is a skip that names it.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    source "$source_dir/tests/support/same-inputs.sh"
    same_inputs_extra="$release $setup_hash"
    mapfile -t inputs < <(cd "$source_dir" && git ls-files --cached --others --exclude-standard \
        | while read -r file; do [ -f "$file" ] && echo "$source_dir/$file"; done)
    passed_before "$cache/passed" "${inputs[@]}" "${BASH_SOURCE[0]}"
fi
if [ "$run_step" != root ] && [ ! -d "$work/changes" ]; then
    fail "no run of the root to $run_step in: its first step (root) has not run"
fi
if [ "$run_step" = root ] && [ "$(cat "$base/.setup" 2>/dev/null)" != "$setup_hash" ]; then
    echo "making a minimal $name in $base from $mirror (kept for later runs)"
    rm -rf --one-file-system "$base" "$base.new"
    # The root with its packages fetched and unpacked at once, and the first run's build on it.
    need_free_space "$cache" 4500 "a minimal $name with the set-up installed"
    if ! debootstrap --variant=minbase --include=make,sudo "$release" "$base.new" "$mirror" \
        >"$cache/debootstrap.log" 2>&1; then
        tail -n 20 "$cache/debootstrap.log"
        rm -rf --one-file-system "$base.new"
        fail "debootstrap could not make the root (log: $cache/debootstrap.log)"
    fi
    echo "deb $mirror $release main" >"$base.new/etc/apt/sources.list"
    printf '%s\n' "$excludes" >"$base.new/etc/dpkg/dpkg.cfg.d/frostelle-slim"
    mkdir -p "$base.new/src/frostelle/scripts"
    cp "$source_dir/scripts/install-deps" "$base.new/src/frostelle/scripts/"
    mount_system "$base.new"
    in_root "$base.new" /src/frostelle/scripts/install-deps $sets >"$cache/install-deps.log" 2>&1
    status=$?
    unmount_system "$base.new"
    if [ "$status" -ne 0 ]; then
        tail -n 20 "$cache/install-deps.log"
        rm -rf --one-file-system "$base.new"
        fail "scripts/install-deps failed in $name (status $status, log: $cache/install-deps.log)"
    fi
    in_root "$base.new" apt-get clean
    rm -rf "$base.new/src"
    echo "$setup_hash" >"$base.new/.setup"
    mv "$base.new" "$base"
    echo "made the root and installed the set-up in $((SECONDS - started)) s"
fi

# This run's root: an overlay on the kept one, made by the first step and removed by the last.
# Each step mounts it in its own namespace; the changes stay in $work/changes between steps.
if [ "$run_step" = root ]; then
    rm -rf --one-file-system "$cache"/run.* "$work"
    need_free_space "$cache" 1500 "the build and the page's build in $name"
    mkdir -p "$work/changes" "$work/overlay"
fi
mkdir -p "$root"
trap 'unmount_system "$root"; umount "$root" 2>/dev/null' EXIT
mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/changes,workdir=$work/overlay" "$root" \
    || fail "cannot mount an overlay on the root"
mount_system "$root"

# The project as a clone holds it: the files git knows, as they are in the work tree.
if [ "$run_step" = root ]; then
    mkdir -p "$root/src/frostelle"
    if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard \
            | xargs -0 -r cp -a --parents -t "$root/src/frostelle/" 2>/dev/null)
    else
        tar -C "$source_dir" --exclude=./build -cf - . | tar -C "$root/src/frostelle" -xf -
    fi
    [ -f "$root/src/frostelle/Makefile" ] || fail "the sources could not be copied into the root"
    echo "the root is ready, the sources copied, in $((SECONDS - started)) s"
    exit 0
fi

step() { # what, command in the project's folder
    local what=$1 begun=$SECONDS status
    echo "== $what"
    in_root "$root" bash -c "cd /src/frostelle && $2" >"$work/step.log" 2>&1
    status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$work/step.log"
        fail "$what failed in $name (status $status)"
    fi
    echo "   done in $((SECONDS - begun)) s"
}

# The setup script finds nothing missing, the default build builds with warnings as errors, and
# the tests that need no Debian root of their own and no desktop session pass.
tests() { # label
    step "the $1 tests" "ctest --preset default -j $jobs -L '^$1\$' -E '^package_deb_installs_runs_and_removes_in_debian$'"
    tail -n 12 "$work/step.log" | grep -E 'tests passed|Skipped|Not Run'
}
case $run_step in
    # The sets left out of the root are there in that release's archive: apt resolves them.
    install-deps) step "scripts/install-deps" "scripts/install-deps $sets && test -z \"\$(scripts/install-deps $sets)\" &&
        apt-get install -s -q --no-install-recommends \$(scripts/install-deps --list cross) \$(scripts/install-deps --list browsers) >/dev/null" ;;
    # The set-up as the README tells a user: with a package missing, a user of a system without
    # sudo (the root's sudo put aside for it) is told the way out and nothing changes; a user whom
    # sudo lets in installs it through sudo.
    user)
        step "the set-up as a user, without sudo and with it" "
            apt-get remove -y -q xclip >/dev/null && useradd -m guest && useradd -m pupil &&
            echo 'pupil ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/pupil && chmod 0440 /etc/sudoers.d/pupil &&
            cp -r scripts /tmp/setup && chmod -R a+rX /tmp/setup && mv /usr/bin/sudo /usr/bin/sudo.aside &&
            { su guest -c '/tmp/setup/install-deps $sets' >/tmp/guest.log 2>&1; test \$? -eq 1; } &&
            mv /usr/bin/sudo.aside /usr/bin/sudo &&
            grep -qF \"su -c '/tmp/setup/install-deps $sets'\" /tmp/guest.log &&
            ! dpkg-query -W -f '\${Status}' xclip 2>/dev/null | grep -q 'ok installed' &&
            su pupil -c '/tmp/setup/install-deps $sets' &&
            dpkg-query -W -f '\${Status}' xclip | grep -q 'ok installed'"
        ;;
    configure) step "the default build's configure (make configure)" "make configure" ;;
    # The build in two halves, each under a minute: the programs, then the tests.
    programs) step "the programs (frostelle, frostelle-trace)" \
        "cmake --build --preset default -j $jobs --target frostelle frostelle-trace" ;;
    build) step "the default build (make build)" "make build JOBS=$jobs" ;;
    unit | window | package) tests "$run_step" ;;
    # That release's desktops (Debian 13's mutter 48 and KWin 6 on a Debian 12 machine): openbox,
    # mutter and KWin on X11, mutter and KWin on Wayland, at scales 1 and 2 (Weston's are among
    # the window tests).
    desktops)
        step "the desktop tests" "ctest --preset default -j $jobs -L '^e2e\$' \
            -R '^e2e_(desktop_(openbox|mutter|kwin)(_scale2)?|wayland_(mutter|kwin)_scale[12])\$'"
        tail -n 12 "$work/step.log" | grep -E 'tests passed|Skipped|Not Run'
        ;;
    # The page with that release's emscripten (3.1.69 on Debian 13, 3.1.6 on Debian 12), which
    # the set-up installs with the test set, and its own tests under node.
    web) step "the page (make web) and its tests" "make web JOBS=$jobs && ctest --preset web -j $jobs" ;;
    make-run)
        # make run opens the window: under an X server of the root's own, a window of the
        # program's title appears, and the program is stopped with its process group.
        cat >"$root/tmp/make-run.sh" <<'SCRIPT'
set -u
exec 3>/tmp/display
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 >/tmp/xvfb.log 2>&1 &
xvfb=$!
run=
trap '[ -n "$run" ] && kill -- -$run 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s /tmp/display ] && break; sleep 0.1; done
[ -s /tmp/display ] || { echo "Xvfb did not start"; cat /tmp/xvfb.log; exit 1; }
export DISPLAY=:$(cat /tmp/display)
setsid make run >/tmp/run.log 2>&1 &
run=$!
timeout 60 xdotool search --sync --name "^Koch'sche Frostelle$" >/dev/null || { cat /tmp/run.log; exit 1; }
SCRIPT
        step "make run opens the window" "bash /tmp/make-run.sh"
        ;;
    make-package) step "make package" "make package" ;;
    install)
        # The package built there, installed with apt-get, run, and removed. The window starts
        # with a runtime folder of its own, as a login session gives it: without one, Debian 12's
        # Qt warns on stderr.
        deb=$(cd "$root/src/frostelle/build/default" && ls frostelle_*.deb | head -n1)
        [ -n "$deb" ] || fail "make package left no package"
        step "apt-get install ./$deb" "apt-get install -y -q --no-install-recommends ./build/default/$deb"
        step "the installed programs" "
            dpkg-query -W -f '\${db:Status-Abbrev}' frostelle | grep -qx 'ii ' &&
            frostelle --version | grep -qx 'frostelle [0-9.]*' &&
            cd /tmp && frostelle-trace --depth 4 -o installed.png 2>trace.err && test ! -s trace.err &&
            identify -format '%m %wx%h' installed.png | grep -qx 'PNG 662x580' &&
            export XDG_RUNTIME_DIR=\$(mktemp -d) &&
            { timeout 3 frostelle -platform offscreen 2>window.err; test \$? -eq 124; } && test ! -s window.err"
        ;;
    remove)
        files=$(in_root "$root" dpkg-query -L frostelle | grep -E '^/usr/(bin|share/applications|share/metainfo)/')
        [ -n "$files" ] || fail "the package is not installed"
        step "apt-get remove frostelle" "apt-get remove -y -q frostelle"
        while read -r path; do
            [ -n "$path" ] && [ -e "$root$path" ] && fail "the removal left $path"
        done <<<"$files"
        # The last step: every one before it passed (each needs the one before).
        [ -n "${inputs_hash:-}" ] && record_pass "$cache/passed"
        ;;
    *) fail "no step $run_step" ;;
esac
echo "$name: $run_step passed"
