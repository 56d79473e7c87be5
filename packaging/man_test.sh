#!/usr/bin/env bash
# The manual pages: mandoc's checker finds nothing in them, every page they
# refer to is one of them, and rda.1 has a section for every subcommand that
# `rda --help` lists, naming every option of the subcommand's help.
#
#   packaging/man_test.sh MAN_DIR RDA
#
# Without mandoc (Debian's package mandoc) the test is skipped (exit 77).
set -uo pipefail

dir=${1:?usage: man_test.sh MAN_DIR RDA}
rda=${2:?usage: man_test.sh MAN_DIR RDA}
if ! command -v mandoc >/dev/null; then
  echo "man pages: mandoc is not installed (apt-get install mandoc); not checked"
  exit 77
fi

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

pages=("$dir"/*.1)
for page in "${pages[@]}"; do
  # The pages refer to each other; mandoc looks for them among the pages
  # installed on this machine, which need not hold them yet. Their footer
  # names the suite (".Os pvsuite"), not the operating system, on purpose.
  report=$(mandoc -Tlint "$page" 2>&1 |
    grep -vE "referenced manual not found: Xr (PV120|PV150|rda) 1( \([0-9]+ times\))?$" |
    grep -vE "STYLE: operating system explicitly specified: Os pvsuite")
  [ -z "$report" ] || fail "mandoc -Tlint $page:"$'\n'"$report"
  while read -r name section; do
    [ -f "$dir/$name.$section" ] || fail "$page refers to $name($section), which is not in $dir"
  done < <(sed -n 's/^\.Xr \([A-Za-z0-9_-]*\) \([0-9]\).*/\1 \2/p' "$page")
done

mapfile -t subs < <("$rda" --help | sed -n 's/^  rda \([a-z][a-z0-9-]*\).*/\1/p' | sort -u)
[ ${#subs[@]} -gt 0 ] || fail "rda --help lists no subcommand"
for s in "${subs[@]}"; do
  "$rda" "$s" --help >/dev/null 2>&1 || fail "\"rda $s --help\" fails"
  grep -qx "\.Ss rda $s" "$dir/rda.1" || fail "rda.1 has no section \".Ss rda $s\""
  while read -r option; do
    # The section of the subcommand: from its .Ss line to the next .S[sh].
    # grep reads it all (not -q), so that awk never writes into a closed pipe.
    awk -v head=".Ss rda $s" '$0 == head { on = 1; next } on && /^\.S[sh] / { exit } on' \
      "$dir/rda.1" | grep -E "^\.It Fl -${option#--}( |$)" >/dev/null ||
      fail "rda.1, section rda $s, does not describe $option"
  done < <("$rda" "$s" --help | sed -n 's/^  \(--[a-z][a-z0-9-]*\).*/\1/p' | sort -u)
done

if [ $failures -gt 0 ]; then
  echo "man pages: $failures failed" >&2
  exit 1
fi
echo "man pages: ${#pages[@]} pages pass mandoc -Tlint; rda.1 covers ${#subs[@]} subcommands"
