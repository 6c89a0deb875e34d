#!/usr/bin/env bash
# A Debian root for another architecture, of this machine's release (riscv64: of Debian 13's, see
# architectures.sh), kept in DIR and made again when this script (which lists its packages) or
# the archive's suites change; the packages fetched are kept in CACHE, shared by every root:
#   make-root.sh sysroot ARCH DIR CACHE   the packages the cross build compiles and links against,
#                                         unpacked without emulation, with a package database
#                                         that dpkg-shlibdeps reads the libraries' dependencies
#                                         from
#   make-root.sh system ARCH DIR CACHE    a minimal Debian set up under qemu's user emulation
#                                         (i386's natively), in which the built package is
#                                         installed, run and removed
# A skip (77) when the archive cannot be reached, the release has no archive of ARCH or qemu
# cannot run programs of ARCH; its reason stays in DIR/skipped for the tests that need the root.
set -u
kind=$1
arch=$2
dir=$3
cache=$4
skip() { echo "SKIP: $*"; mkdir -p "$dir" && echo "$*" >"$dir/skipped"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "making a Debian root needs root or sudo without a password"
    exec sudo -n -E bash "$0" "$@"
fi
command -v mmdebstrap >/dev/null || fail "mmdebstrap is not installed (scripts/install-deps installs it)"
rm -f "$dir/skipped"

source "$(dirname "${BASH_SOURCE[0]}")/architectures.sh"
cross_architecture "$arch" || fail "no root for $arch"
# The cross build's compiler and linker inputs, and what its tests configure against; base-files
# for the links /lib -> usr/lib and the like, which Debian 13 ships there and through which
# qemu -L finds the dynamic loader of the programs the build runs.
sysroot_packages=base-files,qt6-base-dev,qt6-base-private-dev,libxkbcommon-dev,qt6-svg-dev,libcups2-dev,libwayland-dev,wayland-protocols,libgtest-dev,libgmock-dev,libgl-dev,libxcb1-dev,libx11-dev,libc6-dev

# The archive and suites this machine's apt uses for its own release, as one-line sources, with
# the root's release in place of this machine's.
own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$own" ] || skip "/etc/os-release names no release"
codename=$release
sources=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 2>/dev/null \
    | awk -v own="$own" -v release="$codename" '$2 == own || $2 == own "-updates" || $2 == own "-security" { sub("^" own, release, $2); print "deb", $1, $2, "main" }' \
    | sort -u)
[ -n "$sources" ] || skip "apt on this machine has no package lists for $own (apt-get update)"
mirror=$(awk -v release="$codename" '$3 == release { print $2; exit }' <<<"$sources")
release_file=$(wget -q -T 30 -t 2 -O - "${mirror%/}/dists/$codename/Release") \
    || skip "the Debian archive at $mirror has no release $codename or cannot be reached"
architectures=$(sed -n 's/^Architectures: //p' <<<"$release_file")
[ -n "$architectures" ] || skip "the Debian archive at $mirror has no release $codename"
grep -qw -- "$arch" <<<"$architectures" \
    || skip "Debian $codename has no $arch archive (only $architectures)"
# The C++ library of this release's cross compilers; a root of the other release (riscv64's,
# Debian 13's, on Debian 12) has its own release's, which its libraries need.
if [ "$codename" = "$own" ]; then
    sysroot_packages+=,libstdc++-12-dev
else
    sysroot_packages+=,libstdc++-14-dev
fi

# A root of the other release brings a newer Qt, whose code generators (moc, uic) the cross
# build runs from the root, as programs of the architecture. i386's programs need no qemu.
if [ -n "$qemu" ] && { [ "$kind" = system ] || [ "$codename" != "$own" ]; }; then
    # The kernel hands programs of the architecture to qemu; its registration opens the
    # interpreter at once (the F flag), so that it also runs them inside the root.
    qemu_name=$qemu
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
# What the root takes at its largest, while its packages are both fetched and unpacked, with the
# cross build beside it.
source "$(dirname "${BASH_SOURCE[0]}")/../support/free-space.sh"
if [ "$kind" = sysroot ]; then
    need_free_space "$dir" 1200 "the $arch root and cross build"
else
    need_free_space "$dir" 700 "the $arch system root"
fi
# The packages fetched for any root before go in first (apt takes those it needs and fetches no
# more), and those this root's packages came from go back: one download for every root and for
# the remaking of a root after a change of this script. Both ways as hard links where the cache
# is on the same disk: one copy of each package on it.
mkdir -p "$cache"
archives=/var/cache/apt/archives
keep_in_cache() { # a root's archives folder
    local deb
    for deb in "$1"/*.deb; do
        [ -f "$deb" ] && [ ! -f "$cache/${deb##*/}" ] || continue
        { ln "$deb" "$cache/.${deb##*/}.$$" 2>/dev/null || cp "$deb" "$cache/.${deb##*/}.$$"; } \
            && mv "$cache/.${deb##*/}.$$" "$cache/${deb##*/}"
    done
}
cached_debs="find \"$cache\" -maxdepth 1 \\( -name '*_${arch}.deb' -o -name '*_all.deb' \\) -print0 | xargs -0 -r"
options=(--skip=essential/unlink --skip=cleanup/apt/cache
    --setup-hook="mkdir -p \"\$1$archives\" && { $cached_debs cp -l -t \"\$1$archives\" 2>/dev/null || $cached_debs cp -t \"\$1$archives\"; }")
if [ "$kind" = sysroot ]; then
    # The packages unpacked, as the hook learns them: apt leaves the others it was given.
    options+=(--variant=extract --include="$sysroot_packages"
        --extract-hook='printf "%s\n" $MMDEBSTRAP_ESSENTIAL >"$1/.unpacked"')
    # Half of what the packages hold no compiler or linker reads and no program run under qemu
    # loads: documentation, manual pages, message catalogues, perl, Mesa's drivers with the LLVM
    # and Z3 they are built on (loaded by libGL at run time, needed by nothing linked), and static
    # libraries, where the build links shared ones (glibc's libc_nonshared.a, GoogleTest's and
    # Qt's stay, which are only static).
    # They are left out as the packages are unpacked (--dpkgopt, which mmdebstrap applies there).
    lib=/usr/lib/$multiarch
    for path in /usr/share/{doc,man,info,locale,perl,perl5}/\* "$lib"/{dri,gbm,perl,perl5,perl-base}/\* "$lib"/libLLVM\* \
        "$lib"/libgallium\* "$lib"/libz3.so\* "$lib"/\*.a; do
        options+=(--dpkgopt="path-exclude=$path")
    done
    for path in "$lib"/lib\*_nonshared.a "$lib"/libgtest\*.a "$lib"/libgmock\*.a "$lib"/libQt6\*.a; do
        options+=(--dpkgopt="path-include=$path")
    done
else
    options+=(--variant=minbase)
fi
echo "making the $arch $kind root of Debian $codename from $mirror (kept for later runs)"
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
    while read -r deb; do
        deb=$root.new$deb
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
        mkdir -p "$root.new/.kept" && mv "$deb" "$root.new/.kept/"
    done <"$root.new/.unpacked"
    keep_in_cache "$root.new/.kept"
    rm -rf "$root.new/.kept" "$root.new/.unpacked"
    # Links to absolute paths lead, under qemu -L or a compiler's --sysroot, into this
    # machine's own files (ppc64el's /lib64/ld64.so.2): each leads within the root instead.
    while IFS= read -r -d '' link; do
        target=$(readlink "$link")
        ln -sfn "$(realpath -m -s --relative-to="$(dirname "$link")" "$root.new$target")" "$link"
    done < <(find "$root.new" -type l -lname '/*' -print0)
else
    chroot "$root.new" /bin/true || fail "this machine cannot run the $arch root's programs"
    keep_in_cache "$root.new$archives"
fi
rm -f "$root.new$archives"/*.deb
echo "$key" >"$root.new/.made"
mv "$root.new" "$root"
echo "made the $arch $kind root in $((SECONDS - started)) s"
