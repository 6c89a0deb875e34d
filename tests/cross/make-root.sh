#!/usr/bin/env bash
# A Debian root of this machine's release for another architecture, kept in the cache folder
# and made again when this script (which lists its packages) or the archive's suites change:
#   make-root.sh sysroot ARCH DIR   the packages the cross build compiles and links against,
#                                   unpacked without emulation, with a package database that
#                                   dpkg-shlibdeps reads the libraries' dependencies from
#   make-root.sh system ARCH DIR    a minimal Debian set up under qemu's user emulation, in
#                                   which the built package is installed, run and removed
# A skip (77) when the archive cannot be reached or qemu cannot run programs of ARCH; its reason
# stays in DIR/skipped for the tests that need the root.
set -u
kind=$1
arch=$2
dir=$3
skip() { echo "SKIP: $*"; mkdir -p "$dir" && echo "$*" >"$dir/skipped"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "making a Debian root needs root or sudo without a password"
    exec sudo -n -E bash "$0" "$@"
fi
command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (scripts/install-deps installs it)"
rm -f "$dir/skipped"

case $arch in
    arm64) qemu_name=qemu-aarch64 ;;
    armhf) qemu_name=qemu-arm ;;
    *) fail "no root for $arch" ;;
esac
# The cross build's compiler and linker inputs, and what its tests configure against; base-files
# for the links /lib -> usr/lib and the like, which Debian 13 ships there and through which
# qemu -L finds the dynamic loader of the programs the build runs.
sysroot_packages=base-files,qt6-base-dev,qt6-base-private-dev,qt6-svg-dev,libcups2-dev,libwayland-dev,wayland-protocols,libgtest-dev,libgmock-dev,libgl-dev,libxcb1-dev,libx11-dev,libc6-dev,libstdc++-12-dev

# The archive and suites this machine's apt uses for its own release, as one-line sources.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || skip "/etc/os-release names no release"
sources=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null \
    | awk -v release="$codename" '$2 == release || $2 == release "-updates" || $2 == release "-security" { print "deb", $1, $2, "main" }' \
    | sort -u)
[ -n "$sources" ] || skip "apt on this machine has no package lists for $codename (apt-get update)"
mirror=$(awk -v release="$codename" '$3 == release { print $2; exit }' <<<"$sources")
wget -q -T 30 -t 2 -O /dev/null "${mirror%/}/dists/$codename/Release" \
    || skip "the Debian archive at $mirror cannot be reached"

if [ "$kind" = system ]; then
    # The kernel hands programs of the architecture to qemu; its registration opens the
    # interpreter at once (the F flag), so that it also runs them inside the root.
    command -v "$qemu_name-static" >/dev/null || skip "$qemu_name-static is not installed (qemu-user-static)"
    if [ ! -e /proc/sys/fs/binfmt_misc/status ]; then
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null \
            || skip "binfmt_misc cannot be mounted: qemu cannot run $arch programs"
    fi
    # Debian 12's qemu-user-static registers through binfmt-support, Debian 13's only through
    # systemd-binfmt's file, which no one reads where systemd does not run (a container, a
    # chroot): its line goes to the kernel then.
    if ! grep -qx enabled "/proc/sys/fs/binfmt_misc/$qemu_name" 2>/dev/null; then
        update-binfmts --enable "$qemu_name" >/dev/null 2>&1 \
            || grep -hv '^#' "/usr/lib/binfmt.d/$qemu_name.conf" 2>/dev/null \
                >/proc/sys/fs/binfmt_misc/register \
            || skip "qemu is not registered for $arch programs (binfmt-support)"
    fi
    grep -q '^flags: .*F' "/proc/sys/fs/binfmt_misc/$qemu_name" \
        || skip "qemu's registration for $arch does not open its interpreter at once (F flag)"
fi

key=$(printf '%s\n' "$kind" "$arch" "$sources" | cat - "$0" | sha256sum | cut -d' ' -f1)
root=$dir/root
mkdir -p "$dir"
exec 9>"$dir/lock"
flock 9
if [ "$(cat "$root/.made" 2>/dev/null)" = "$key" ]; then
    echo "the $arch $kind root in $root is up to date"
    exit 0
fi

started=$SECONDS
rm -rf --one-file-system "$root" "$root.new"
if [ "$kind" = sysroot ]; then
    options=(--variant=extract --include="$sysroot_packages" --skip=cleanup/apt/cache)
else
    options=(--variant=minbase)
fi
echo "making the $arch $kind root from $mirror (kept for later runs)"
if ! mmdebstrap "${options[@]}" --architectures="$arch" "$codename" "$root.new" "$sources" \
    >"$dir/mmdebstrap.log" 2>&1; then
    tail -n 20 "$dir/mmdebstrap.log"
    rm -rf --one-file-system "$root.new"
    fail "mmdebstrap could not make the root (log: $dir/mmdebstrap.log)"
fi

if [ "$kind" = sysroot ]; then
    # Unpacked, the packages are in no database: write one from the archives, with each
    # package's files and its symbols and shlibs files, as dpkg would have.
    database=$root.new/var/lib/dpkg
    : >"$database/status"
    echo 1 >"$database/info/format"
    for deb in "$root.new"/var/cache/apt/archives/*.deb; do
        package=$(dpkg-deb -f "$deb" Package)
        [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] && package=$package:$arch
        control=$(mktemp -d)
        dpkg-deb -e "$deb" "$control"
        for file in symbols shlibs; do
            [ -f "$control/$file" ] && cp "$control/$file" "$database/info/$package.$file"
        done
        rm -rf "$control"
        dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||; s|^$|/.|' \
            >"$database/info/$package.list"
        { dpkg-deb -f "$deb" | sed '/^Package:/a Status: install ok installed'; echo; } >>"$database/status"
    done
    rm -f "$root.new"/var/cache/apt/archives/*.deb
else
    chroot "$root.new" /bin/true || fail "qemu cannot run the $arch root's programs"
fi
echo "$key" >"$root.new/.made"
mv "$root.new" "$root"
echo "made the $arch $kind root in $((SECONDS - started)) s"
