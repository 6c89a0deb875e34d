# Shared by the tests that install the package into a Debian root: removing it with apt leaves
# none of its files behind. The caller has $root and $work, runs commands in the root with
# in_root and counts failures with fail.
#
#   remove_package [--empty-folders]
#
# With --empty-folders, a folder the package alone had must be gone too: one that no other
# package owns and that is empty now.
remove_package() {
    local files path
    files=$(in_root dpkg-query -L frostelle)
    in_root apt-get remove -y -q frostelle >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove"; }
    while read -r path; do
        [ -n "$path" ] && [ "$path" != /. ] || continue
        if [ -d "$root$path" ] && [ ! -L "$root$path" ]; then
            [ "${1:-}" != --empty-folders ] || in_root dpkg-query -S "$path" >/dev/null 2>&1 \
                || [ -n "$(ls -A "$root$path")" ] || fail "the removal left the empty folder $path"
        elif [ -e "$root$path" ] || [ -L "$root$path" ]; then
            fail "the removal left $path"
        fi
    done <<<"$files"
}
