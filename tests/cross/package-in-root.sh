#!/usr/bin/env bash
# The package cross-built for ARCH as a user of that architecture gets it: installed with apt into
# a copy of the minimal Debian of that architecture (make-root.sh system), run there under qemu,
# or natively for i386 (the trace tool's PNG byte for byte this machine's, the window
# offscreen), and removed, leaving none of its files. With a fourth argument (arm64), the
# installed window also opens in an X server of this machine and a press at depth 12 draws this
# machine's trace tool's picture.
# package-in-root.sh ARCH SYSTEM_DIR CROSS_BUILD HOST_TRACE [XSESSION]
set -u
arch=$1
system_dir=$2
build=$3
host_trace=$4
xsession=${5:-}
skip() { echo "SKIP: $*"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/../package/removal.sh"
[ -f "$system_dir/skipped" ] && skip "$(cat "$system_dir/skipped")"
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "entering a Debian root needs root or sudo without a password"
    exec sudo -n -E bash "$0" "$@"
fi
# The root's mounts in a mount namespace of the test's own, which takes them with it however the
# test ends.
if [ -z "${FROSTELLE_OWN_MOUNTS:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
    FROSTELLE_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
base=$system_dir/root
[ -f "$base/.made" ] || { echo "FAIL: no $arch root in $system_dir"; exit 1; }
deb=$(ls "$build"/frostelle_*_"$arch".deb 2>/dev/null | head -n1)
[ -f "$deb" ] || { echo "FAIL: no $arch package in $build"; exit 1; }
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../support/same-inputs.sh"
same_inputs_extra=$arch
# The package is made anew by every cross build: its fields, files and their contents are the
# input, not the archive's dates.
contents=$build/package.contents
{ dpkg-deb -f "$deb"; dpkg-deb -c "$deb" | awk '{ print $1, $3, $6 }'
    dpkg-deb --fsys-tarfile "$deb" | tar -xO | sha256sum; } >"$contents"
inputs=("$contents" "$base/.made" "$host_trace" "${BASH_SOURCE[0]}" "$here/../package/removal.sh" ${xsession:+"$xsession"})
source "$here/architectures.sh"
cross_architecture "$arch" || { echo "FAIL: no package test for $arch"; exit 1; }
[ -n "$qemu" ] && inputs+=("$(command -v "$qemu-static")")
passed_before "$build/package.passed" "${inputs[@]}"
started=$SECONDS

work=$(mktemp -d "$system_dir/run.XXXXXX")
root=$work/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cleanup_root() {
    umount "$root/proc" 2>/dev/null
    umount "$root" 2>/dev/null
    rm -rf --one-file-system "$work"
}
trap cleanup_root EXIT
# This run's root: an overlay on the kept one, whose changes (the package and what it brings) go
# with the run; a copy where overlays cannot be mounted.
mkdir -p "$root" "$work/changes" "$work/overlay"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/changes,workdir=$work/overlay" "$root" \
    2>/dev/null || { rmdir "$root" && cp -a "$base" "$root"; }
if [ -n "$xsession" ]; then
    # The session's work folder is in the root's /tmp, where the root's programs see it.
    TMPDIR=$root/tmp
    source "$xsession"
    # A picture kept for a look after a failure outlives the root's copy.
    TMPDIR=/tmp
    trap 'e2e_cleanup; cleanup_root' EXIT
fi
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ' >"$root/etc/apt/apt.conf.d/90host" || true
in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
in_root true || skip "this machine cannot run the $arch root's programs"

# Its Depends alone, without Recommends.
package=/tmp/$(basename "$deb")
cp "$deb" "$root$package"
# Packages fetched by earlier runs come from the cache folder.
mkdir -p "$system_dir/archives"
cp "$system_dir/archives/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null
in_root apt-get update -q >"$work/update.log" 2>&1 || { cat "$work/update.log"; echo "FAIL: apt-get update"; exit 1; }
if ! in_root apt-get install -y -q --no-install-recommends "$package" >"$work/install.log" 2>&1; then
    tail -n 30 "$work/install.log"
    echo "FAIL: apt-get install $package"
    exit 1
fi
cp -n "$root/var/cache/apt/archives/"*.deb "$system_dir/archives/" 2>/dev/null
echo "installed with $(grep -c '^Setting up' "$work/install.log") packages in $((SECONDS - started)) s"
[ "$(in_root dpkg-query -W -f '${db:Status-Abbrev}' frostelle)" = "ii " ] || fail "frostelle is not installed"

shown=$(in_root timeout 60 frostelle --version 2>&1) || fail "frostelle --version: '${shown:0:300}'"
for format in png pdf; do
    in_root timeout 120 frostelle-trace --depth 6 --client 1210x1145 -o /tmp/installed.$format \
        >"$work/trace.log" 2>&1 || fail "the installed frostelle-trace -o .$format: $(head -c 300 "$work/trace.log")"
    "$host_trace" --depth 6 --client 1210x1145 -o "$work/x87.$format"
    cmp -s "$root/tmp/installed.$format" "$work/x87.$format" \
        || fail "the installed frostelle-trace's .$format differs from this machine's"
done
in_root timeout 20 frostelle -platform offscreen >"$work/window.log" 2>&1
[ $? -eq 124 ] || fail "the installed window did not stay open offscreen: $(head -c 300 "$work/window.log")"

if [ -n "$xsession" ]; then
    # The installed window under qemu in an X server of this machine, which it reaches through
    # the server's abstract socket, on the session's buses (their folder bound into the root).
    share_sockets_with_root "$root" || { echo "FAIL: the session's sockets could not be shared"; exit 1; }
    export FROSTELLE_ROOT=$root
    cat >"$work/frostelle" <<'SCRIPT'
#!/bin/sh
exec chroot "$FROSTELLE_ROOT" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 \
    DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON="${QT_LINUX_ACCESSIBILITY_ALWAYS_ON:-}" /usr/bin/frostelle "$@"
SCRIPT
    chmod +x "$work/frostelle"
    e2e_requires
    start_x
    start_bus
    start_program "$work/frostelle"
    trace=$host_trace
    type_depth_and_press 12
    expect_drawing 12 "the installed $arch window"
    alive || fail "the installed $arch window died"
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=
fi

remove_package
echo "install, run and removal in $arch took $((SECONDS - started)) s"
[ "$failures" -eq 0 ] || exit 1
echo "the $arch package installs, runs and leaves cleanly"
record_pass "$build/package.passed"
