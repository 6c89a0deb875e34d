#!/usr/bin/env bash
# The desktop entry and the AppStream entry of an install tree pass their validators with
# nothing to report but notes (no errors, no warnings), and they name what the tree holds.
set -u
tree=$1
homepage=${2:-}
id=org.frostelle.Frostelle
entry=$tree/share/applications/$id.desktop
metainfo=$tree/share/metainfo/$id.metainfo.xml
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for file in "$entry" "$metainfo"; do
    [ -f "$file" ] || { echo "FAIL: $file is not installed"; exit 1; }
done

report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry"
[ -z "$report" ] || fail "desktop-file-validate reports: $report"

# Nothing but notes may be reported. Pedantic notes are left out: the one it gives is for the
# capital letter in the id, which the id's owner chose and AppStream allows. An entry built
# without a home page lacks one on purpose (data/CMakeLists.txt says why): where the validator
# knows the warning for that (AppStream 1.0), that report alone is lowered to a note, and a copy
# of the entry with a home page must then be clean without it.
validate() { # what, appstreamcli arguments...
    local what=$1 report
    shift
    report=$(appstreamcli "$@" 2>&1) || fail "appstreamcli rejects $what: $report"
    if grep -qE '^ *[EW]:|warnings?:|errors?:' <<<"$report"; then fail "appstreamcli reports on $what: $report"; fi
}
lenient=()
if [ -z "$homepage" ]; then
    grep -q '<url type="homepage">' "$metainfo" && fail "the metainfo names a home page that the build was not given"
    work=$(mktemp -d "${TMPDIR:-/tmp}/frostelle-metainfo.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    sed 's|^\( *\)<launchable |\1<url type="homepage">https://frostelle.invalid/</url>\n&|' "$metainfo" \
        >"$work/$id.metainfo.xml"
    grep -q '<url type="homepage">' "$work/$id.metainfo.xml" || fail "no home page could be added to a copy of the metainfo"
    validate "the metainfo with a home page" validate --no-net "$work/$id.metainfo.xml"
    if ! appstreamcli validate --no-net --override=url-homepage-missing=info "$work/$id.metainfo.xml" 2>&1 \
        | grep -q 'is not recognized'; then
        lenient=(--override=url-homepage-missing=info)
    fi
else
    grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" || fail "the metainfo does not name the home page $homepage"
fi
validate "the metainfo" validate --no-net "${lenient[@]}" "$metainfo"
validate "the install tree" validate-tree --no-net "${lenient[@]}" "$tree"

# The entry's icon is the one the tree installs, at every size.
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = "$id" ] || fail "the entry names the icon '$icon', not $id"
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
    [ -f "$tree/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon named $icon"
done
[ -f "$tree/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named $icon"

# The metainfo launches this entry, carries the project's licence and a release.
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "the metainfo does not launch $id.desktop"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo's licence is not MIT"

[ "$failures" -eq 0 ] && echo "desktop entry and metainfo are clean"
exit $((failures > 0))
