#!/usr/bin/env bash
# lintian, pedantic, finds nothing in the package. One report is expected while the project has
# no published home page: AppStream 1.0's validator, which lintian runs on the metainfo, warns
# that the entry names none (data/CMakeLists.txt says why). That tag alone is left out then;
# package_desktop_entry_and_metainfo_validate holds every other report of the validator at none.
set -u
deb_dir=$1
homepage=${2:-}
suppressed=()
if [ -z "$homepage" ]; then
    # The validator of AppStream 0.16 (Debian 12) asks for no home page and reports nothing.
    version=$(appstreamcli --version 2>/dev/null | sed -n 's/^AppStream version: *//p')
    [ "${version%%.*}" -ge 1 ] 2>/dev/null && suppressed=(--suppress-tags appstream-metadata-validation-failed)
fi
lintian --fail-on error,warning --pedantic "${suppressed[@]}" "$deb_dir"/frostelle_*.deb
