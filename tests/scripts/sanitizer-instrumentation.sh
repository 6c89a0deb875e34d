#!/usr/bin/env bash
# A build is instrumented with the sanitizers FROSTELLE_SANITIZERS names and with no other, and
# only an optimised build without them is hardened as Debian hardens its packages: a sanitizer
# build that silently lost its -fsanitize would pass every test for nothing.
set -u
sanitizers=$1
build_type=$2
binary=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
symbols=$(nm "$binary") || { echo "FAIL: nm cannot read $binary"; exit 1; }

# One case a line: the sanitizer, a symbol its instrumentation calls.
while read -r sanitizer symbol; do
    wanted=no
    case ",$sanitizers," in *",$sanitizer,"*) wanted=yes ;; esac
    found=no
    grep -q "$symbol" <<<"$symbols" && found=yes
    [ "$found" = "$wanted" ] || fail "sanitizers '$sanitizers': $sanitizer's $symbol found: $found, expected: $wanted"
done <<'CASES'
address __asan_init
undefined __ubsan_handle_
thread __tsan_init
CASES

hardened=no
if [ -z "$sanitizers" ] && [[ $build_type =~ ^(Release|RelWithDebInfo|MinSizeRel)$ ]]; then
    hardened=yes
fi
found=no
grep -q '__stack_chk_fail' <<<"$symbols" && readelf -d "$binary" | grep -q 'BIND_NOW' && found=yes
[ "$found" = "$hardened" ] || fail "build type $build_type, sanitizers '$sanitizers': stack protection and bind-now: $found, expected: $hardened"

[ "$failures" -eq 0 ] && echo "$(basename "$binary") is built with sanitizers '$sanitizers'"
exit $((failures > 0))
