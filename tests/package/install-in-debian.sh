#!/usr/bin/env bash
# The package as a user gets it: installed with apt into a throwaway minimal Debian of the
# release this machine runs, the one the package was built for (made
# once with debootstrap and kept in the cache folder; each run works in a fresh copy), its
# Depends alone, without Recommends, bring every library it needs and Qt's German texts; there
# the programs run (frostelle-trace writes a PNG and a PDF), the window opens under Xvfb, its field's context menu speaks German, a press
# draws what the installed frostelle-trace paints, and removing the
# package leaves none of its files.
# The copy's mounts are undone and the copy deleted however the test ends.
set -u
deb_dir=$1
cache=$2
xsession=$3
skip() { echo "SKIP: $*"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/removal.sh"

if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || skip "building and entering a Debian root needs root or sudo without a password"
    exec sudo -n -E bash "$0" "$@"
fi
command -v debootstrap >/dev/null || skip "debootstrap is not installed (scripts/install-deps installs it)"
deb=$(ls "$deb_dir"/frostelle_*.deb 2>/dev/null | head -n1)
[ -f "$deb" ] || { echo "FAIL: no package in $deb_dir"; exit 1; }
version=$(dpkg-deb -f "$deb" Version)
# The release the package was built on is the one it is for: its libraries' names and versions.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
release=$(. /etc/os-release && echo "Debian ${VERSION_ID:-}")
[ -n "$codename" ] || skip "/etc/os-release names no release"

# The archive this machine's apt uses, as "URI suite" lines for this release's suites.
debian_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -E 's/#.*//; s/\[[^]]*\]//' "$file" | awk '$1 == "deb" { print $2, $3 }'
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'function flush() { if (deb && enabled) for (u in uris) for (s in suites) print u, s
                                deb = 0; enabled = 1; delete uris; delete suites }
             BEGIN { enabled = 1 }
             /^[[:space:]]*$/ { flush(); next }
             /^#/ { next }
             tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
             tolower($1) == "uris:" { for (i = 2; i <= NF; i++) uris[$i] = 1 }
             tolower($1) == "suites:" { for (i = 2; i <= NF; i++) suites[$i] = 1 }
             tolower($1) == "enabled:" { enabled = ($2 != "no") }
             END { flush() }' "$file"
    done
}
sources=$(debian_sources | awk -v release="$codename" '$2 == release || $2 == release "-updates" || $2 == release "-security"' | sort -u)
mirror=$(awk -v release="$codename" '$2 == release { print $1; exit }' <<<"$sources")
[ -n "$mirror" ] || skip "apt on this machine has no source for $release ($codename)"
mirror=${mirror%/}
wget -q -T 30 -t 2 -O /dev/null "$mirror/dists/$codename/Release" \
    || skip "the Debian archive at $mirror cannot be reached"

mkdir -p "$cache/archives"
base=$cache/$codename-minbase

# Whatever is mounted below a folder, innermost first.
mounts_under() {
    awk -v dir="$1" '{ gsub(/\\040/, " ", $2) } $2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}
unmount_under() {
    local point
    while read -r point; do
        [ -n "$point" ] && { umount "$point" 2>/dev/null || umount -l "$point"; }
    done < <(mounts_under "$1")
}
# Removes a folder only when nothing is mounted below it any more.
remove_tree() {
    unmount_under "$1"
    if [ -n "$(mounts_under "$1")" ]; then
        echo "FAIL: still mounted below $1, left in place: $(mounts_under "$1" | tr '\n' ' ')"
        return 1
    fi
    rm -rf --one-file-system "$1"
}

exec 9>"$cache/lock"
flock 9
# Copies left by a run that was killed before its clean-up.
for stale in "$cache"/run.* "$base.new"; do
    [ -e "$stale" ] && remove_tree "$stale"
done

started=$SECONDS
# The kept root, this run's copy of it and the packages installed there.
source "$(dirname "${BASH_SOURCE[0]}")/../support/free-space.sh"
need_free_space "$cache" 800 "a minimal $release with the package installed"
if [ ! -f "$base/.complete" ]; then
    echo "making a minimal $release in $base from $mirror (kept for later runs)"
    rm -rf "$base"
    if ! debootstrap --variant=minbase "$codename" "$base.new" "$mirror" >"$cache/debootstrap.log" 2>&1; then
        tail -n 20 "$cache/debootstrap.log"
        remove_tree "$base.new"
        echo "FAIL: debootstrap could not make the root (log: $cache/debootstrap.log)"
        exit 1
    fi
    awk '{ print "deb", $1, $2, "main" }' <<<"$sources" >"$base.new/etc/apt/sources.list"
    touch "$base.new/.complete"
    mv "$base.new" "$base"
    echo "made the root in $((SECONDS - started)) s"
fi

work=$(mktemp -d "$cache/run.XXXXXX")
root=$work/root
cp -a "$base" "$root"

TMPDIR=$root/tmp
source "$xsession"
cleanup() {
    e2e_cleanup
    remove_tree "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The same view of the archive as this machine's apt (valid-until, proxies).
apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ' >"$root/etc/apt/apt.conf.d/90host" || true

# No locale, as a fresh machine starts: what needs one must set it itself.
in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# Packages fetched by earlier runs come from the cache folder.
cp "$cache/archives/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null
in_root apt-get update -q >"$work/update.log" 2>&1 || { cat "$work/update.log"; fail "apt-get update"; exit 1; }
package=/tmp/$(basename "$deb")
cp "$deb" "$root$package"
if ! in_root apt-get install -y -q --no-install-recommends "$package" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "apt-get install $package"
    exit 1
fi
cp -n "$root/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null
echo "installed with $(grep -c '^Setting up' "$work/install.log") packages in $((SECONDS - started)) s"

[ "$(in_root dpkg-query -W -f '${db:Status-Abbrev}' frostelle)" = "ii " ] || fail "frostelle is not installed"
entry=$root/usr/share/applications/org.frostelle.Frostelle.desktop
command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -n "$(in_root sh -c "command -v '$command'")" ] || fail "the desktop entry's command '$command' is not on the PATH"
missing=$(in_root ldd /usr/bin/frostelle /usr/bin/frostelle-trace | grep 'not found')
[ -z "$missing" ] || fail "libraries not brought by the dependencies: $missing"

# Without a display.
shown=$(in_root timeout 20 frostelle --version 2>&1)
status=$?
[ "$status" -eq 0 ] && grep -qF "$version" <<<"$shown" || fail "frostelle --version: status $status, said '${shown:0:300}'"
shown=$(in_root timeout 60 frostelle-trace --depth 4 -o /tmp/picture.png 2>&1)
status=$?
if [ "$status" -eq 0 ] && [ -f "$root/tmp/picture.png" ]; then
    identify "$root/tmp/picture.png" >/dev/null 2>&1 || fail "frostelle-trace -o wrote no valid PNG"
else
    fail "frostelle-trace -o: status $status, said '${shown:0:300}'"
fi
# A PDF for documents, read with what the minimal root has: the header, one page of the default
# drawing area (662x580 pixels) at 0.75 pt a pixel.
shown=$(in_root timeout 60 frostelle-trace --depth 4 -o /tmp/picture.pdf 2>&1)
status=$?
if [ "$status" -eq 0 ] && [ -f "$root/tmp/picture.pdf" ]; then
    [ "$(in_root head -c 5 /tmp/picture.pdf)" = "%PDF-" ] || fail "frostelle-trace -o wrote no PDF"
    in_root grep -aq '/MediaBox \[0 0 496.5 435\]' /tmp/picture.pdf \
        || fail "the PDF's page is not 496.5x435 pt: $(in_root grep -ao '/MediaBox [^]]*]' /tmp/picture.pdf)"
    [ "$(in_root grep -ac '/Type /Page ' /tmp/picture.pdf)" = 1 ] || fail "the PDF has not one page"
else
    fail "frostelle-trace -o picture.pdf: status $status, said '${shown:0:300}'"
fi

# In a real X server: the installed programs run in the root and reach the server on this
# machine through its abstract socket. Paths below $root are the root's own paths inside it (the
# session's work folder is in the root's /tmp). The session and accessibility buses listen in
# the session's short folder of this machine's /tmp, which is bound to the same path inside the
# root (and undone with the root's other mounts), so that the buses' addresses hold there too.
share_sockets_with_root "$root" || { fail "the session's sockets could not be shared with the root"; exit 1; }
export FROSTELLE_ROOT=$root
cat >"$work/frostelle" <<'SCRIPT'
#!/bin/sh
exec chroot "$FROSTELLE_ROOT" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root \
    DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON="${QT_LINUX_ACCESSIBILITY_ALWAYS_ON:-}" /usr/bin/frostelle "$@"
SCRIPT
cat >"$work/frostelle-trace" <<'SCRIPT'
#!/usr/bin/env bash
arguments=()
for argument in "$@"; do arguments+=("${argument#"$FROSTELLE_ROOT"}"); done
exec chroot "$FROSTELLE_ROOT" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root \
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" /usr/bin/frostelle-trace "${arguments[@]}"
SCRIPT
chmod +x "$work/frostelle" "$work/frostelle-trace"

start_x
start_bus
start_program "$work/frostelle"
# Qt's own texts are German as the window's are: its translations come with the package.
read_field_menu
german_menu="Ausschneiden|Kopieren|Löschen"
[ "$field_menu" = "$german_menu" ] || fail "the depth field's context menu reads \"$field_menu\", not \"$german_menu\""
type_depth_and_press 4
trace=$work/frostelle-trace
expect_drawing 4 "the installed program"

# The desktop entry's window class is the window's, and the window carries the icon at
# every size.
wm_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
[ "$wm_class" = "$(sed -n 's/^StartupWMClass=//p' "$entry")" ] \
    || fail "the window's class '$wm_class' is not the desktop entry's StartupWMClass"
icon_sizes=$(xprop -len 100000000 -id "$window" _NET_WM_ICON | grep -oE 'Icon \([0-9]+ x [0-9]+\)' | tr '\n' ' ')
for size in 16 32 48 64 128 256; do
    grep -q "Icon ($size x $size)" <<<"$icon_sizes" || fail "the window has no ${size}x$size icon (it has: $icon_sizes)"
done
alive || fail "the installed program died"
kill "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null
program_pid=

# Removing it: none of its files is left, and no folder that only it had.
remove_package --empty-folders
[ "$(in_root dpkg-query -W -f '${db:Status-Abbrev}' frostelle 2>/dev/null)" != "ii " ] || fail "frostelle is still installed"

echo "install, run and removal took $((SECONDS - started)) s"
[ "$failures" -eq 0 ] && echo "the package installs, runs and leaves cleanly in $release"
exit $((failures > 0))
