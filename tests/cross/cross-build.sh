#!/usr/bin/env bash
# The whole project cross-built for ARCH against its root (make-root.sh sysroot), with warnings
# as errors, and its Debian package: cross-build.sh SOURCE ARCH SYSROOT_DIR BUILD_DIR. Built
# once and kept; later runs rebuild what changed.
set -u
source_dir=$1
arch=$2
sysroot_dir=$3
build=$4
source "$(dirname "${BASH_SOURCE[0]}")/architectures.sh"
cross_architecture "$arch" || { echo "FAIL: no cross build for $arch"; exit 1; }
if [ -f "$sysroot_dir/skipped" ]; then
    echo "SKIP: $(cat "$sysroot_dir/skipped")"
    exit 77
fi
[ -f "$sysroot_dir/root/.made" ] || { echo "FAIL: no $arch root in $sysroot_dir"; exit 1; }
command -v "$triplet-g++" >/dev/null || { echo "FAIL: $triplet-g++ is not installed (scripts/install-deps test)"; exit 1; }
# As many jobs as the machine has cores, up to 4: ctest runs other tests beside it.
jobs=$(nproc)
((jobs > 4)) && jobs=4

step() { # what, command...
    local what=$1 begun=$SECONDS
    shift
    "$@" >"$build.log" 2>&1 || { tail -n 40 "$build.log"; echo "FAIL: $what for $arch"; exit 1; }
    echo "$what for $arch in $((SECONDS - begun)) s"
}
# A root of the other release (riscv64's on Debian 12) has a Qt of its own, whose moc and uic the
# build runs from the root (through binfmt_misc, which make-root.sh registered): qemu finds
# their libraries there. Its GoogleTest is of a newer compiler, whose static libraries this
# release's linker for riscv64 crashes on: GoogleTest is built from this machine's sources.
own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
gtest=()
if [ "$release" != "$own" ]; then
    export QEMU_LD_PREFIX=$sysroot_dir/root
    [ -d /usr/src/googletest ] || { echo "FAIL: /usr/src/googletest is not installed (googletest)"; exit 1; }
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/FrostelleCrossDebian.cmake"
        -DFROSTELLE_CROSS_TRIPLET=$triplet -DFROSTELLE_SYSROOT="$sysroot_dir/root")
    if [ ! -f "$build-googletest/lib/cmake/GTest/GTestConfig.cmake" ]; then
        step "GoogleTest configured" cmake -S /usr/src/googletest -B "$build-googletest.build" -G Ninja \
            "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$build-googletest"
        step "GoogleTest built" cmake --build "$build-googletest.build" -j "$jobs" --target install
    fi
    gtest=(-DGTest_DIR="$build-googletest/lib/cmake/GTest")
fi
# The tests run under emulation, several times slower than their timeouts allow for here (i386's
# natively, but alongside the other architectures' builds). The default build's optimisation,
# without its debugging information: no one debugs these builds, and it was nine tenths of their
# size (286 MB of arm64's 315).
step "configured" cmake -S "$source_dir" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/FrostelleCrossDebian.cmake" \
    -DFROSTELLE_CROSS_TRIPLET=$triplet -DFROSTELLE_SYSROOT="$sysroot_dir/root" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" -DFROSTELLE_WERROR=ON -DBUILD_TESTING=ON \
    -DFROSTELLE_TIMEOUT_SCALE=10 "${gtest[@]}"
step "built" cmake --build "$build" -j "$jobs"
rm -f "$build"/frostelle_*.deb
step "packaged" cmake --build "$build" --target package
deb=$(ls "$build"/frostelle_*_"$arch".deb 2>/dev/null)
[ -n "$deb" ] || { echo "FAIL: no package for $arch"; exit 1; }
# A package whose libraries dpkg-shlibdeps did not find would install and not run.
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || { echo "FAIL: $deb depends on no Qt: $depends"; exit 1; }
echo "$(basename "$deb"): Depends: $depends"
