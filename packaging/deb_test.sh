#!/usr/bin/env bash
# The installed programs on the installed sample month: the sample's own
# script, as installed beside it, loads its sources with rda in a
# temporary tree, runs pv120 and pv150 and compares every output with the
# sample's expected one.
#
#   packaging/deb_test.sh BINDIR EXAMPLES
#
# BINDIR holds pv120, pv150 and rda (/usr/bin after `dpkg -i`), EXAMPLES the
# sample month with demo.sh (/usr/share/doc/pvsuite/examples).
set -euo pipefail

bin=$(cd "${1:?usage: deb_test.sh BINDIR EXAMPLES}" && pwd)
examples=$(cd "${2:?usage: deb_test.sh BINDIR EXAMPLES}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
# As a user runs it: the programs from PATH, the tree in the working
# directory.
PATH=$bin:$PATH bash "$examples/demo.sh" --check
[ -f "$tmp/pvsuite-sample-check/data/P12A03.RDA" ]
echo "deb_test: the installed demo.sh ran the installed pv120, pv150 and rda on the sample month"
