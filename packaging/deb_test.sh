#!/usr/bin/env bash
# The installed programs on the installed sample month: loads its sources
# with rda in a temporary tree, runs pv120 and pv150 as demo.sh does, and
# compares every output with the sample's expected one.
#
#   packaging/deb_test.sh BINDIR EXAMPLES
#
# BINDIR holds pv120, pv150 and rda (/usr/bin after `dpkg -i`), EXAMPLES the
# sample month (/usr/share/doc/pvsuite/examples).
set -euo pipefail

bin=$(cd "${1:?usage: deb_test.sh BINDIR EXAMPLES}" && pwd)
examples=$(cd "${2:?usage: deb_test.sh BINDIR EXAMPLES}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
mkdir RDF data regroup csv
cp "$examples"/RDF/*.RDF RDF/
"$bin/rda" load --plain RDF/STRUK21.RDF STR21.RDA <"$examples/data/STR21.csv" >/dev/null
"$bin/rda" load --plain RDF/STRUK08.RDF STRUK08.RDA <"$examples/data/STRUK08.csv" >/dev/null
"$bin/rda" load --plain RDF/STR0816.RDF STR0816.RDA <"$examples/data/STR0816.csv" >/dev/null
"$bin/rda" load --plain RDF/OBRATY.RDF data/OBRATY.RDA <"$examples/data/OBRATY.csv" >/dev/null
"$bin/rda" load --plain RDF/PV150.RDF data/P150.RDA <"$examples/data/P150.csv" >/dev/null
cp data/OBRATY.RDA regroup/

(cd data && "$bin/pv120" 03 ../RDF/ OBRATY.RDA 0 </dev/null)
(cd data && "$bin/pv150" 03 ../RDF/ ./ </dev/null)
(cd regroup && "$bin/pv120" 03 ../RDF/ OBRATY.RDA 3 "" 4 </dev/null)

failed=0
for out in data/P12A03 data/P12B03 data/P12C03 data/P15003 data/P150MD regroup/P12C03; do
  name=${out#*/}.csv
  case $out in regroup/*) name=regroup-$name ;; esac
  "$bin/rda" dump "$out.RDA" --format csv >"csv/$name"
  if ! diff -u "$examples/expected/$name" "csv/$name"; then
    echo "deb_test: $out.RDA differs from $examples/expected/$name" >&2
    failed=$((failed + 1))
  fi
done
[ $failed -eq 0 ] || exit 1
echo "deb_test: the installed pv120, pv150 and rda give the sample month's 6 expected outputs"
