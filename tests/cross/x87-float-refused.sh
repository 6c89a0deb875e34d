#!/usr/bin/env bash
# A build whose float arithmetic is evaluated wider than float (x87 registers: 32-bit x86's
# default, or -mfpmath=387 on amd64) draws other pixels, so the drawing's arithmetic header
# refuses to compile in it, on every x86; with SSE's float arithmetic it compiles. Both with
# this machine's compiler and, where it is installed, i386's cross compiler.
# x87-float-refused.sh SOURCE_DIR
set -u
drawing=$1/src/drawing
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
compile() { # compiler flags...: the header alone, its messages in $out
    out=$(echo '#include "Extended.h"' | "$@" -std=c++20 -fsyntax-only -I "$drawing" -x c++ - 2>&1)
}
refused() { # what, compiler flags...
    local what=$1
    shift
    if compile "$@"; then
        fail "$what: compiled"
    elif ! grep -q 'float arithmetic evaluated wider than float' <<<"$out"; then
        fail "$what: failed for another reason: ${out:0:400}"
    else
        echo "refused, as it must be: $what"
    fi
}
compiles() { # what, compiler flags...
    local what=$1
    shift
    compile "$@" || fail "$what: ${out:0:400}"
}

refused "amd64 with x87 float (g++ -mfpmath=387)" g++ -mfpmath=387
compiles "amd64 as built" g++
if ! command -v i686-linux-gnu-g++ >/dev/null; then
    ((failures == 0)) || exit 1
    echo "SKIP: i686-linux-gnu-g++ is not installed (crossbuild-essential-i386)"
    exit 77
fi
refused "i386 with Debian's default flags (x87 float)" i686-linux-gnu-g++
compiles "i386 with SSE2 float (-msse2 -mfpmath=sse)" i686-linux-gnu-g++ -msse2 -mfpmath=sse
exit $((failures > 0))
