#!/usr/bin/env bash
# The setup script on a release whose archive lacks some of its packages: it names each missing
# one and the releases it is made for, exits with status 1 and installs nothing. On a release that
# has them all it installs exactly what is missing. apt and dpkg are stand-ins here, so the
# machine's own packages are neither read nor changed.
set -u
script=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# Nothing is installed but cmake; the archive has every package but those named in $work/absent.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for name; do [ "$name" = cmake ] && printf 'install ok installed'; done
exit 0
STUB
cat >"$work/bin/apt-cache" <<'STUB'
#!/bin/sh
[ "$1" = policy ] || exit 1
grep -qx "$2" "$FROSTELLE_STUB/absent" && exit 0
printf '%s:\n  Installed: (none)\n  Candidate: 1.0\n' "$2"
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$FROSTELLE_STUB/apt-get.log"
STUB
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
chmod +x "$work/bin/"*
run() { env PATH="$work/bin:/usr/bin:/bin" FROSTELLE_STUB="$work" bash "$script" >"$work/out" 2>"$work/err"; }

printf 'libclang-rt-dev\nqt6-svg-dev\n' >"$work/absent"
run
status=$?
[ "$status" -eq 1 ] || fail "with packages missing from the archive: exit status $status, expected 1"
grep -q '^install-deps: .* has no package qt6-svg-dev libclang-rt-dev$' "$work/err" \
    || fail "the message does not name the two missing packages: $(cat "$work/err")"
grep -q 'Debian 12 and Debian 13' "$work/err" || fail "the message does not say which releases it is for: $(cat "$work/err")"
grep -q '^install' "$work/apt-get.log" 2>/dev/null && fail "apt-get install ran although packages are missing"

: >"$work/absent"
rm -f "$work/apt-get.log"
run
status=$?
[ "$status" -eq 0 ] || fail "with every package in the archive: exit status $status: $(cat "$work/err")"
installed=$(grep '^install' "$work/apt-get.log" 2>/dev/null)
[ -n "$installed" ] || fail "apt-get install did not run"
grep -qw libclang-rt-dev <<<"$installed" || fail "libclang-rt-dev was not asked for: $installed"
grep -qw cmake <<<"$installed" && fail "cmake, already installed, was asked for again: $installed"

[ "$failures" -eq 0 ] && echo "install-deps names what the archive lacks"
exit $((failures > 0))
