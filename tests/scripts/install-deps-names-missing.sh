#!/usr/bin/env bash
# The setup script on a release whose archive lacks some of its packages: it names each missing
# one and the releases it is made for, exits with status 1 and installs nothing. On a release that
# has them all it installs exactly what is missing, of the sets asked for: `run` alone must not
# pull in the tests' packages, and a package only the tests need cannot stop `make run`. Root
# installs without sudo, a user through it, and a user where there is none is told the way out
# (root's command, or how to get sudo) and nothing is installed. The sets' listings (--list) are
# what the installs ask for. apt, dpkg and sudo are stand-ins here, so the machine's own packages
# are neither read nor changed.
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
# A simulation (-s) plans three packages; an install reports its progress as apt does for programs.
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$FROSTELLE_STUB/apt-get.log"
case "$*" in
    -s*) printf 'Inst a (1 Debian:12)\nInst b (1 Debian:12)\nInst c (1 Debian:12)\n' ;;
    *Status-Fd=1*) printf 'Setting up a\npmstatus:a:50.0:Unpacking a (amd64)\n' ;;
esac
STUB
# Root unless FROSTELLE_UID says otherwise.
printf '#!/bin/sh\ncase "$1" in -un) echo tester ;; *) echo "${FROSTELLE_UID:-0}" ;; esac\n' >"$work/bin/id"
# sudo, where there is one, notes what it was asked to run and runs it.
mkdir "$work/sudo"
printf '#!/bin/sh\necho "$*" >>"$FROSTELLE_STUB/sudo.log"\nexec "$@"\n' >"$work/sudo/sudo"
chmod +x "$work/bin/"* "$work/sudo/sudo"
# A system without sudo: only the tools the script and the stand-ins use, from this machine.
mkdir "$work/tools"
for tool in bash sh grep sed cat dirname basename; do ln -s "$(command -v "$tool")" "$work/tools/$tool"; done
run() { env PATH="$work/bin:/usr/bin:/bin" FROSTELLE_STUB="$work" bash "$script" "$@" >"$work/out" 2>"$work/err"; }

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
# What it installs, how many with their dependencies, and apt's progress, without dpkg's own lines.
grep -qE '^install-deps: installing [0-9]+ packages, 3 with what they need: ' "$work/out" \
    || fail "no count of the packages before the install: $(cat "$work/out")"
grep -qx 'install-deps: installing, 50%: Unpacking a (amd64)' "$work/out" \
    || fail "apt's progress is not shown: $(cat "$work/out")"
grep -q 'Setting up' "$work/out" && fail "dpkg's own lines are shown: $(cat "$work/out")"

# The listings: one package name a line and nothing else, each set its own packages.
for set in run test cross browsers; do
    rm -f "$work/apt-get.log"
    run --list $set
    status=$?
    [ "$status" -eq 0 ] || fail "--list $set: exit status $status: $(cat "$work/err")"
    [ -s "$work/out" ] || fail "--list $set printed nothing"
    grep -vqE '^[a-z0-9][a-z0-9.+-]+$' "$work/out" && fail "--list $set printed more than names: $(grep -vE '^[a-z0-9][a-z0-9.+-]+$' "$work/out")"
    [ -z "$(sort "$work/out" | uniq -d)" ] || fail "--list $set names a package twice: $(sort "$work/out" | uniq -d)"
    [ -s "$work/err" ] && fail "--list $set wrote to stderr: $(cat "$work/err")"
    grep -q . "$work/apt-get.log" 2>/dev/null && fail "--list $set ran apt-get: $(cat "$work/apt-get.log")"
    sort "$work/out" >"$work/list-$set"
done
both=$(cd "$work" && sort list-run list-test list-cross list-browsers | uniq -d)
[ -z "$both" ] || fail "packages in two sets: $both"
for name in qt6-base-dev qt6-translations-l10n imagemagick; do
    grep -qx "$name" "$work/list-run" || fail "the run set lacks $name"
done
for name in libgtest-dev libbenchmark-dev qt6-svg-dev clang-format-19 xvfb; do
    grep -qx "$name" "$work/list-test" || fail "the test set lacks $name"
done
for name in crossbuild-essential-arm64 qemu-user-static mmdebstrap; do
    grep -qx "$name" "$work/list-cross" || fail "the cross set lacks $name"
done
for name in chromium chromium-driver firefox-esr; do
    grep -qx "$name" "$work/list-browsers" || fail "the browsers set lacks $name"
done

# Which packages an install asks for, one case a line: the arguments | the listings whose packages
# (cmake excepted, it is installed) must all be asked for, and no other.
while IFS='|' read -r arguments expected; do
    rm -f "$work/apt-get.log"
    # shellcheck disable=SC2086
    run $arguments
    status=$?
    [ "$status" -eq 0 ] || { fail "install-deps $arguments: exit status $status: $(cat "$work/err")"; continue; }
    # shellcheck disable=SC2086
    want=$(cd "$work" && cat $expected | grep -vx cmake | sort)
    asked=$(grep '^install' "$work/apt-get.log" 2>/dev/null | tr ' ' '\n' | grep -E '^[a-z0-9][a-z0-9.+-]+$' \
        | grep -vx install | sort)
    [ "$asked" = "$want" ] || fail "install-deps $arguments asked for $(diff <(echo "$want") <(echo "$asked") | grep '^[<>]' | tr '\n' ' ')"
done <<'CASES'
run|list-run
test|list-test
run test|list-run list-test
cross|list-cross
|list-run list-test list-cross list-browsers
CASES

# A package that only the tests need, missing from the archive: `make run`'s set is installed, the
# test set stops with its name.
printf 'weston\n' >"$work/absent"
rm -f "$work/apt-get.log"
run run
status=$?
[ "$status" -eq 0 ] || fail "install-deps run stopped over weston, which only the tests need: $(cat "$work/err")"
run run test
status=$?
[ "$status" -eq 1 ] || fail "install-deps run test with weston missing: exit status $status, expected 1"
grep -q '^install-deps: .* has no package weston$' "$work/err" || fail "weston is not named: $(cat "$work/err")"
: >"$work/absent"

# Who installs, one case a line: the user's id | whether there is a sudo | the status expected |
# who must run apt-get install (apt-get itself, through sudo, or none) | what the case shows.
script_path=$(cd "$(dirname "$script")" && pwd)/$(basename "$script")
while IFS='|' read -r uid sudo expected installer what; do
    rm -f "$work/apt-get.log" "$work/sudo.log"
    path=$work/bin:$work/tools
    [ "$sudo" = sudo ] && path=$work/sudo:$path
    env PATH="$path" FROSTELLE_STUB="$work" FROSTELLE_UID="$uid" "$work/tools/bash" "$script" run \
        >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq "$expected" ] || fail "$what: exit status $status, expected $expected: $(cat "$work/err")"
    grep -q '^install' "$work/apt-get.log" 2>/dev/null && ran=yes || ran=no
    grep -q '^apt-get install' "$work/sudo.log" 2>/dev/null && through=sudo || through=apt-get
    case $installer in
        none) [ "$ran" = no ] || fail "$what: apt-get install ran" ;;
        *) [ "$ran:$through" = "yes:$installer" ] || fail "$what: apt-get install ran: $ran, through $through" ;;
    esac
    grep -q 'command not found' "$work/err" && fail "$what: the shell's error came through: $(cat "$work/err")"
    if [ "$installer" = none ]; then
        grep -qF "su -c '$script_path run'" "$work/err" \
            || fail "$what: the message does not give the command to run as root: $(cat "$work/err")"
        grep -qF "su -c 'apt-get install sudo && adduser tester sudo'" "$work/err" \
            || fail "$what: the message does not say how to get sudo: $(cat "$work/err")"
    fi
done <<'CASES'
0|none|0|apt-get|root installs with apt-get itself, no sudo needed
1000|sudo|0|sudo|a user installs through sudo
1000|none|1|none|a user on a system without sudo is told the way out
CASES

# A set that does not exist is an error, not an empty install.
for arguments in "walk" "--list walk" "--list" "run walk"; do
    rm -f "$work/apt-get.log"
    # shellcheck disable=SC2086
    run $arguments
    status=$?
    [ "$status" -eq 2 ] || fail "install-deps $arguments: exit status $status, expected 2"
    grep -q . "$work/apt-get.log" 2>/dev/null && fail "install-deps $arguments ran apt-get"
done

[ "$failures" -eq 0 ] && echo "install-deps names what the archive lacks"
exit $((failures > 0))
