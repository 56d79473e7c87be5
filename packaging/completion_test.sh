#!/usr/bin/env bash
# The bash completion of rda, run as bash runs it on a command line being
# typed, against what rda's help texts say:
#
#   packaging/completion_test.sh COMPLETION RDA
#
# - the first word offers every subcommand (each one answers its --help),
#   --help and --version;
# - after a subcommand, "--" offers every option its help lists;
# - an option listed with words ("--format csv") offers those words, also
#   after "--option="; one listed with a placeholder ("--def DEFINICE.RDF")
#   and a plain argument offer file names;
# - the first argument of doctor and trace offers the programs PV120, PV150.
set -uo pipefail

completion=${1:?usage: completion_test.sh COMPLETION RDA}
rda=${2:?usage: completion_test.sh COMPLETION RDA}
[[ $rda == /* ]] || rda=$PWD/$rda
# shellcheck source=/dev/null
source "$completion"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Completes a command line as typed so far (a final space starts a new
# word; "=" is a word of its own, as COMP_WORDBREAKS makes it); prints the
# candidates sorted, one a line.
complete_line() {
  local line=$1
  line=${line//=/ = }
  read -r -a COMP_WORDS <<<"$line"
  if [[ $1 == *" " || $1 == *"=" ]]; then COMP_WORDS+=(""); fi
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _rda
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}

expect() {  # command line, expected candidates (space separated)
  local got want
  got=$(complete_line "$1" | tr '\n' ' ')
  want=""
  [ -z "$2" ] || want=$(printf '%s\n' $2 | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "\"$1<TAB>\" gives [${got% }], expected [${want% }]"
}

# Every subcommand named in the usage lines of rda --help.
mapfile -t subs < <(complete_line "rda " | grep -v '^-')
[ ${#subs[@]} -gt 0 ] || fail "no subcommand offered after \"rda \""
for s in "${subs[@]}"; do
  "$rda" "$s" --help >/dev/null 2>&1 || fail "\"rda $s --help\" fails: $s is offered but no subcommand"
done
mapfile -t listed < <("$rda" --help | sed -n 's/^  rda \([a-z][a-z0-9-]*\).*/\1/p' | sort -u)
[ "${listed[*]}" = "$(printf '%s\n' "${subs[@]}" | sort | tr '\n' ' ' | sed 's/ $//')" ] ||
  fail "subcommands offered: ${subs[*]}; rda --help lists: ${listed[*]}"
for o in --help --version; do
  complete_line "rda " | grep -qx -- "$o" || fail "\"rda \" does not offer $o"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
touch "$tmp/OBRATY.RDF" "$tmp/OBRATY.RDA" "$tmp/other.txt"
cd "$tmp" || exit 1

for s in "${subs[@]}"; do
  help=$("$rda" "$s" --help) || { fail "\"rda $s --help\" fails"; continue; }
  # The option lines of the help: "  --name", "  --name VALUE  text".
  mapfile -t names < <(printf '%s\n' "$help" | sed -n 's/^  \(--[a-z][a-z0-9-]*\).*/\1/p' | sort -u)
  offered=$(complete_line "rda $s --")
  for n in "${names[@]}" --help; do
    grep -qx -- "$n" <<<"$offered" || fail "\"rda $s --\" does not offer $n"
  done
  for n in "${names[@]}"; do
    values=$(printf '%s\n' "$help" | sed -n "s/^  $n \([a-z][a-z0-9]*\)  .*/\1/p" | sort -u | tr '\n' ' ')
    placeholder=$(printf '%s\n' "$help" | grep -cE "^  $n [A-Z]" || true)
    if [ -n "$values" ]; then
      expect "rda $s $n " "$values"
      expect "rda $s $n=" "$values"
    elif [ "$placeholder" -gt 0 ]; then
      expect "rda $s $n OBR" "OBRATY.RDA OBRATY.RDF"
      expect "rda $s $n=OBR" "OBRATY.RDA OBRATY.RDF"
    fi
  done
  expect "rda $s ot" "other.txt"
done
expect "rda zz" ""
# The program after doctor and trace; then its arguments are files.
for s in doctor trace; do
  expect "rda $s " "PV120 PV150"
  expect "rda $s pv12" "PV120"
  expect "rda $s PV120 ot" "other.txt"
done
expect "rda dump ot" "other.txt"

if [ $failures -gt 0 ]; then
  echo "completion of rda: $failures failed" >&2
  exit 1
fi
echo "completion of rda: ${#subs[@]} subcommands and their options as rda's help lists them"
