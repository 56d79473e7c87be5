#!/usr/bin/env bash
# A manual page as it is installed: the footer names the suite and its
# version (".Os pvsuite" of the source gets the version), gzipped without
# a time stamp so that two builds give the same bytes.
#
#   packaging/man_page.sh SOURCE.1 OUTPUT.1.gz VERSION
set -euo pipefail
src=${1:?usage: man_page.sh SOURCE OUTPUT VERSION}
out=${2:?usage: man_page.sh SOURCE OUTPUT VERSION}
version=${3:?usage: man_page.sh SOURCE OUTPUT VERSION}
grep -qx '\.Os pvsuite' "$src" || { echo "man_page.sh: $src has no line \".Os pvsuite\"" >&2; exit 1; }
sed "s/^\\.Os pvsuite\$/.Os pvsuite $version/" "$src" | gzip -9n >"$out.tmp"
mv "$out.tmp" "$out"
