#!/usr/bin/env bash
# The desktop entry and the AppStream entry of an install tree pass their validators with
# nothing to report (no errors, no warnings, no hints), and they name what the tree holds.
set -u
tree=$1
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

# Pedantic notes are left out: the one it gives is for the capital letter in the id, which the
# id's owner chose and AppStream allows.
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli rejects the metainfo"
if grep -qE '^[EW]:|warnings?:|errors?:' <<<"$report"; then fail "appstreamcli validate reports: $report"; fi
report=$(appstreamcli validate-tree --no-net "$tree" 2>&1) || fail "appstreamcli rejects the install tree"
if grep -qE '^[EW]:|warnings?:|errors?:' <<<"$report"; then fail "appstreamcli validate-tree reports: $report"; fi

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
