#!/usr/bin/env bash
# A library the program opens itself (dlopen) is no NEEDED entry, so dpkg-shlibdeps does not see
# it: its Depends entry is written the way dpkg-shlibdeps writes one for a linked library. From
# the symbols file of the package that holds LIBRARY: that file's dependency for the library's
# SONAME, at the version that brought the newest of the FUNCTIONs the program calls:
#   opened-library-depends.sh LIBRARY FUNCTION...
# prints the SONAME and the entry, a CMake list ("libcups.so.2;libcups2 (>= 1.7.0)"). In a cross
# build, cmake/cross/dpkg-query comes first in PATH and answers from the target's root.
set -u
library=$(readlink -f "$1")
shift
fail() { echo "$*" >&2; exit 1; }
[ $# -gt 0 ] || fail "no functions of $library named"
soname=$(readelf -d "$library" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ -n "$soname" ] || fail "$library has no SONAME"
package=$(dpkg-query --search -- "$library" 2>/dev/null | sed -n '1s/: .*//p')
[ -n "$package" ] || fail "no installed package holds $library"
symbols=$(dpkg-query --control-show "$package" symbols 2>/dev/null)
[ -n "$symbols" ] || fail "$package has no symbols file"
# The file's section of the library: its first line names the dependency, the others each a
# symbol ("name@Base version", perhaps after a tag "(arch=...)").
found=$(awk -v soname="$soname" -v wanted="$*" '
    BEGIN { split(wanted, list, " "); for (i in list) want[list[i]] = 1 }
    /^[^ |*#]/ { inside = $1 == soname; if (inside) { sub(/^[^ ]+ /, ""); print "depends", $0 }; next }
    inside && /^ / { name = $1; sub(/^\([^)]*\)/, "", name); sub(/@.*/, "", name); if (name in want) print name, $2 }
' <<<"$symbols")
depends=$(sed -n 's/^depends //p' <<<"$found")
[ -n "$depends" ] || fail "the symbols file of $package has no entry for $soname"
newest=
for function; do
    version=$(awk -v name="$function" '$1 == name { print $2; exit }' <<<"$found")
    [ -n "$version" ] || fail "$soname of $package has no function $function"
    if [ -z "$newest" ] || dpkg --compare-versions "$version" gt "$newest"; then
        newest=$version
    fi
done
echo "$soname;${depends/\#MINVER\#/(>= $newest)}"
