# What the cross scripts know of each Debian architecture, sourced: cross_architecture ARCH sets
#   triplet    the cross compiler's prefix (crossbuild-essential-ARCH, g++-riscv64-linux-gnu)
#   multiarch  Debian's library folder, /usr/lib/$multiarch: i386's is not its compiler's
#              i686 but i386-linux-gnu
#   qemu       the user emulator that runs its programs here; none for i386, whose programs
#              run natively (qemu's x87 is not the processor's) through the root's own loader
#   loader     that loader, inside the root
#   release    the Debian release its root comes from: this machine's, but for riscv64, which
#              only Debian 13 ("trixie") has an archive of
# It fails (status 1) for an architecture it does not know.
cross_architecture() {
    loader=
    qemu=
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    case $1 in
        arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 ;;
        armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm ;;
        i386) triplet=i686-linux-gnu multiarch=i386-linux-gnu loader=/lib/ld-linux.so.2 ;;
        ppc64el) triplet=powerpc64le-linux-gnu qemu=qemu-ppc64le ;;
        s390x) triplet=s390x-linux-gnu qemu=qemu-s390x ;;
        riscv64) triplet=riscv64-linux-gnu qemu=qemu-riscv64 release=trixie ;;
        *) return 1 ;;
    esac
    [ "$1" = i386 ] || multiarch=$triplet
    # A test may ask for another release (the skip of an architecture a release lacks).
    release=${FROSTELLE_CROSS_RELEASE:-$release}
}

# ARCH's program with its arguments, as this machine runs it against the root in ROOT: under
# qemu, or natively through the root's loader and libraries. Qt finds its plugins (the
# offscreen platform) in the root only when they are named. run_in_root ROOT PROGRAM ARGS...
run_in_root() {
    local root=$1
    shift
    if [ -n "$qemu" ]; then
        QT_PLUGIN_PATH=/usr/lib/$multiarch/qt6/plugins "$qemu-static" -L "$root" "$@"
    else
        QT_PLUGIN_PATH=$root/usr/lib/$multiarch/qt6/plugins "$root$loader" \
            --library-path "$root/usr/lib/$multiarch:$root/lib/$multiarch" "$@"
    fi
}
