#!/usr/bin/env bash
# The manual pages render without a warning, and every option, quoted name (the window's menu
# entries) and key a program's --help lists is in its page: the pages cannot fall behind the
# programs.
set -u
tree=$1
shift
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A page as text, in the encoding named. man and col -b both read the locale: in the POSIX
# locale, which a fresh machine or a container starts in, col turns every character beyond ASCII
# into escape text. The programs' --help runs in the caller's locale, as a user's does.
render() { # page, encoding
    LC_ALL=C.UTF-8 MANWIDTH=200 man -E "$2" -l "$1" 2>/dev/null | LC_ALL=C.UTF-8 col -b
}

for program in "$@"; do
    name=$(basename "$program")
    page=$tree/share/man/man1/$name.1.gz
    [ -f "$page" ] || { fail "no manual page $name(1)"; continue; }

    # As lintian renders them: every groff warning shows.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$name(1) renders with warnings: $warnings"
    text=$(render "$page" ascii)
    [ -n "$text" ] || { fail "$name(1) renders empty"; continue; }

    # --help needs no display: none is offered.
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" --help 2>&1)
    status=$?
    if [ "$status" -ne 0 ]; then
        [ "$status" -eq 124 ] && status="none: it did not exit within 20 s"
        fail "$name --help ended with status $status; it must print its options and exit 0. It said: ${help:0:300}"
        continue
    fi
    options=$(grep -oE '(^|[][ ,|(])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" | sed 's/^[][ ,|(]//' | sort -u)
    [ -n "$options" ] || { fail "$name --help lists no options"; continue; }
    for option in $options; do
        grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|\$)" <<<"$text" \
            || fail "$name --help lists $option, which $name(1) does not describe"
    done

    # Besides options, --help names the window's menu entries (in quotes) and its keys; the page
    # names them too, the entries in quotes of its own. Both are read with their words joined by
    # single spaces, so that a line break or a justified line does not hide a name.
    words=$(render "$page" UTF-8 | tr -s '[:space:]' ' ')
    helpWords=$(tr -s '[:space:]' ' ' <<<"$help")
    mapfile -t names < <(grep -oE '"[^"]+"' <<<"$helpWords" | sed 's/^"\(.*\)"$/“\1”/' | sort -u)
    mapfile -t keys < <(grep -oE '((Ctrl|Shift|Alt|Meta)\+)+[A-Za-z0-9]+|[A-Z][a-z]+ key' <<<"$helpWords" | sort -u)
    for named in "${names[@]}" "${keys[@]}"; do
        grep -qF -- "$named" <<<"$words" || fail "$name --help names $named, which $name(1) does not"
    done
    echo "$name(1): checked the $(wc -w <<<"$options") options, ${#names[@]} quoted names and ${#keys[@]} keys --help lists"
done

[ "$failures" -eq 0 ] && echo "manual pages render cleanly and cover --help"
exit $((failures > 0))
