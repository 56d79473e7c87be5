#!/usr/bin/env bash
# The sample month: March of a small joinery, Truhlářství Dub s.r.o., run
# through PV120 and PV150 from its sources in examples/.
#
#   bash examples/demo.sh [BUILD] [--check] [--tree DIR]
#   bash /usr/share/doc/pvsuite/examples/demo.sh [--tree DIR]    (installed)
#
# BUILD is the directory that holds PV120, PV150 and rda (or pv120, pv150
# and rda); in the source tree it is "build" unless given, where the suite
# is installed the directory of the rda found on PATH. The script makes a
# fresh tree DIR (BUILD/sample in the source tree, ./pvsuite-sample where
# installed), loads the record files from the CSV sources with `rda load`,
# runs the programs there and shows their outputs as tables, with the
# totals that must agree. With --check the tree is BUILD/sample-check
# (./pvsuite-sample-check), nothing is shown but problems, the outputs are
# compared with examples/expected/, and the exit code is 0 only when
# everything is as expected.
#
# The tree, laid out as the programs expect it:
#   RDF/       the record definitions (Kamenický, CR LF); both programs get
#              the definition prefix "../RDF/"
#   STR21.RDA, STRUK08.RDA, STR0816.RDA
#              the structures, in the parent of the working directory
#   data/      the working directory of the month: OBRATY.RDA and P150.RDA
#              in; P12A03, P12B03, P12C03, P15003 and P150MD out
#   feb/       the month before, February, with its own OBRATY.RDA
#              (examples/data/OBRATY-02.csv): P12A02, P12B02, P12C02 out
#   regroup/   a second working directory with its own OBRATY.RDA, for the
#              regrouped statement 3 (which would replace data/P12C03.RDA)
#   csv/       every output dumped as CSV
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=""
tree=""
check=0
while [ $# -gt 0 ]; do
  case $1 in
    --check) check=1 ;;
    --tree) tree=${2:?demo: --tree needs a directory}; shift ;;
    --tree=*) tree=${1#--tree=} ;;
    -h | --help) sed -n '2,29p' "${BASH_SOURCE[0]}" | cut -c3-; exit 0 ;;
    *) build=$1 ;;
  esac
  shift
done
# In the source tree the programs are those of the build; where the suite
# is installed, those on PATH and the tree goes into the working directory.
installed=0
if [ -z "$build" ]; then
  if [ -f "$here/../CMakeLists.txt" ]; then
    build=build
  elif command -v rda >/dev/null; then
    build=$(dirname "$(command -v rda)")
    installed=1
  else
    echo "demo: rda is not on PATH; give the directory of PV120, PV150 and rda" >&2
    exit 1
  fi
fi
if ! abs=$(cd "$build" 2>/dev/null && pwd); then
  echo "demo: there is no build directory '$build'; run make first" >&2
  exit 1
fi
build=$abs
# The programs by either name (the package installs pv120 and pv150 too).
program() {
  local name
  for name in "$1" "${1,,}"; do
    if [ -x "$build/$name" ]; then echo "$build/$name"; return; fi
  done
  echo "demo: $build/$1 is missing; run make first" >&2
  exit 1
}
pv120=$(program PV120) || exit 1
pv150=$(program PV150) || exit 1
rda=$(program rda) || exit 1
month=03
year=2026
layout=$here/data/statements.toml
own_tree=0
if [ -z "$tree" ]; then
  if [ $installed = 1 ]; then tree=$PWD/pvsuite-sample; else tree=$build/sample; own_tree=1; fi
  if [ $check = 1 ]; then tree=$tree-check; fi
fi
# The tree is made anew: a directory that holds anything else than an
# earlier sample tree is left alone.
if [ $own_tree = 0 ] && [ -d "$tree" ] && [ -n "$(ls -A "$tree")" ] &&
  [ ! -f "$tree/.pvsuite-sample" ]; then
  echo "demo: $tree is not empty and holds no sample month; give another --tree" >&2
  exit 1
fi
mkdir -p "$tree" && tree=$(cd "$tree" && pwd)

say() { if [ $check = 0 ]; then echo "$@"; fi; }
status=0
problem() { echo "sample month: $*" >&2; status=1; }

# --- Figures ------------------------------------------------------------------

# awk helpers: a CSV reader (quoted fields, no line breaks inside), amounts
# as whole haléře so that every sum is exact, and amounts shown in Kč.
awk_lib='
function csv(line, f,    n, i, c, q, v) {
  n = 0; v = ""; q = 0
  for (i = 1; i <= length(line); i++) {
    c = substr(line, i, 1)
    if (q) { if (c == "\"") { if (substr(line, i + 1, 1) == "\"") { v = v c; i++ } else q = 0 } else v = v c }
    else if (c == "\"") q = 1
    else if (c == ",") { f[++n] = v; v = "" }
    else v = v c
  }
  f[++n] = v
  return n
}
function trim(s) { gsub(/^ +| +$/, "", s); return s }
function cents(s,    neg, p) {
  s = trim(s); neg = 0
  if (substr(s, 1, 1) == "-") { neg = 1; s = substr(s, 2) }
  p = index(s, ".")
  if (p) s = substr(s, 1, p - 1) substr(substr(s, p + 1) "00", 1, 2); else s = s "00"
  return neg ? -s : s + 0
}
function money(c,    neg, s, i, out) {
  neg = c < 0; if (neg) c = -c
  s = sprintf("%d", int(c / 100)); out = ""
  for (i = length(s); i > 3; i -= 3) out = " " substr(s, i - 2, 3) out
  return (neg ? "-" : "") substr(s, 1, i) out "." sprintf("%02d", c % 100)
}
'
kc() { awk "$awk_lib"'BEGIN { print money('"$1"') }'; }

# The cells of statement $1 as `rda statement --format csv` sums them ($2,
# its CSV: file, statement, page, row, column, account, caption, amount,
# ...): one line "page row column haléře side name" per cell, in page, row
# and column order. Side and name come from the first structure line of the
# cell: side 1 for the amount codes that take the credit side (2, 6, 10,
# 12), -1 for the others.
cells() {
  awk -v stmt="$1" "$awk_lib"'
    FNR == 1 { file++; next }
    file == 1 {
      csv($0, f)
      if (f[4] + 0 != stmt) next
      k = (f[5] + 0) " " (f[6] + 0) " " (trim(f[7]) + 0)
      if (k in name) next
      name[k] = trim(f[8]); t = trim(f[3]) + 0
      side[k] = (t == 2 || t == 6 || t == 10 || t == 12) ? 1 : -1
      next
    }
    { csv($0, f); k = f[3] " " f[4] " " f[5]
      printf "%s %d %d %s\n", k, cents(f[8]), (k in side) ? side[k] : 0, name[k] }
  ' "$here/data/STR21.csv" "$2"
}

# Sum of the haléře of the cells (on standard input) that pass an awk test.
total() { awk "$1"' { s += $4 } END { printf "%d", s }'; }
# The result of a column: credit-side cells less debit-side cells.
result() { awk '$3 == '"$1"' { s += $5 * $4 } END { printf "%d", s }'; }

agree() {  # what, haléře, haléře
  if [ "$2" = "$3" ]; then
    say "   $1: $(kc "$2") = $(kc "$3"), they agree"
  else
    problem "$1: $(kc "$2") and $(kc "$3") DIFFER"
  fi
}

# --- The tree and its sources ---------------------------------------------------

rm -rf "$tree"
mkdir -p "$tree/RDF" "$tree/data" "$tree/feb" "$tree/regroup" "$tree/csv"
touch "$tree/.pvsuite-sample"
cp "$here"/RDF/*.RDF "$tree/RDF/"

say "Sample month $month of Truhlářství Dub s.r.o., in $tree"
say
say "== Loading the sources (examples/data/*.csv) into plain data files"
load() {  # definition, data file, source
  say "   rda load --plain RDF/$1.RDF $2 < examples/data/$3.csv"
  (cd "$tree" && "$rda" load --plain "RDF/$1.RDF" "$2" <"$here/data/$3.csv" >/dev/null)
}
load STRUK21 STR21.RDA STR21
load STRUK08 STRUK08.RDA STRUK08
load STR0816 STR0816.RDA STR0816
load OBRATY data/OBRATY.RDA OBRATY
load OBRATY feb/OBRATY.RDA OBRATY-02
load PV150 data/P150.RDA P150
say "   cp data/OBRATY.RDA regroup/"
cp "$tree/data/OBRATY.RDA" "$tree/regroup/OBRATY.RDA"

# The turnover file must balance: in each pair of columns the debits equal
# the credits, the year to date is the earlier months plus this one, and the
# closing balance is the opening balance plus the year to date.
"$rda" dump "$tree/data/OBRATY.RDA" --def "$tree/RDF/OBRATY.RDF" --format csv >"$tree/csv/OBRATY.csv"
while read -r line; do problem "OBRATY.RDA: $line"; done < <(awk "$awk_lib"'
  NR == 1 { next }
  { csv($0, f); for (i = 3; i <= 12; i++) a[i] = cents(f[i])
    if (a[9] != a[5] + a[7] || a[10] != a[6] + a[8]) print "account " f[1] ": OM, OD are not M1 + KM, D1 + KD"
    if (a[11] - a[12] != a[3] - a[4] + a[9] - a[10]) print "account " f[1] ": ZM - ZD is not PM - PD + OM - OD"
    for (i = 3; i <= 12; i++) s[i] += a[i] }
  END { for (i = 3; i <= 12; i += 2) if (s[i] != s[i + 1]) print "column " i " and " i + 1 ": debits and credits differ" }
' "$tree/csv/OBRATY.csv")

# --- The runs -----------------------------------------------------------------

say
say "== Running the programs (cd $tree first to type these yourself)"
run() {  # working directory, program, arguments
  local dir=$1 prog=$2 shown="" a
  shift 2
  for a in "$@"; do shown+=" ${a:-\"\"}"; done
  local binary=$pv120
  [ "$prog" = PV150 ] && binary=$pv150
  say "   (cd $dir && $binary$shown)"
  # On an error the programs wait for Enter: give them no console to wait on.
  if ! (cd "$tree/$dir" && "$binary" "$@" </dev/null); then
    echo "sample month: $prog ended with an error (its message is above)" >&2
    exit 1
  fi
}
run data PV120 $month ../RDF/ OBRATY.RDA 0
run data PV150 $month ../RDF/ ./
run feb PV120 02 ../RDF/ OBRATY.RDA 0
run regroup PV120 $month ../RDF/ OBRATY.RDA 3 "" 4

outputs=(data/P12A$month.RDA data/P12B$month.RDA data/P12C$month.RDA
         regroup/P12C$month.RDA data/P150$month.RDA data/P150MD.RDA
         feb/P12A02.RDA feb/P12B02.RDA feb/P12C02.RDA)
csv_name() {  # output -> name of its dump in csv/ and in examples/expected/
  local name=${1#*/}
  case $1 in regroup/* | feb/*) name=${1%%/*}-$name ;; esac
  echo "${name%.RDA}.csv"
}
for f in "${outputs[@]}"; do
  if ! "$rda" check "$tree/$f" >/dev/null; then
    problem "$f does not pass rda check:"
    "$rda" check "$tree/$f" >&2 || true
  fi
  "$rda" dump "$tree/$f" --format csv >"$tree/csv/$(csv_name "$f")"
done

# --- The outputs --------------------------------------------------------------

# The statements and summaries as rda shows them, run in the tree so that
# the file names read as below; in --check mode only their CSV is kept.
statement() {  # title, statement files...
  local title=$1
  shift
  say
  say "== $title"
  say "   rda statement $* --captions examples/data/captions.csv"
  if [ $check = 0 ]; then
    (cd "$tree" && "$rda" statement "$@" --captions "$here/data/captions.csv")
    echo
  fi
}
summary() {  # title, output file[, caption list in examples/data/]
  local title=$1 file=$2 captions=()
  say
  say "== $title"
  if [ $# -gt 2 ]; then
    captions=(--captions "$here/data/$3")
    say "   rda summary $file --captions examples/data/$3"
  else
    say "   rda summary $file"
  fi
  (cd "$tree" && "$rda" summary "$file" "${captions[@]}" --format csv \
    --output "csv/summary-$(basename "$file" .RDA).csv")
  if [ $check = 0 ]; then
    (cd "$tree" && "$rda" summary "$file" "${captions[@]}")
    echo
  fi
}
for f in P12A P12B P12C; do
  (cd "$tree" && "$rda" statement "data/$f$month.RDA" --format csv --output "csv/statement-$f$month.csv")
done

pl=$(cells 2 "$tree/csv/statement-P12B$month.csv")

# Statements 1 and 2 as the firm files and signs them: the layout names
# them, adds their total rows and checks that the assets equal the
# liabilities and that the result of the year is the balance sheet's row
# A.V. (rda ends with 1 when a check fails).
filed=(statement "data/P12A$month.RDA" "data/P12B$month.RDA" --layout "$layout" --period "$year-$month")
layouts=1
if (cd "$tree" && "$rda" "${filed[@]}" 2>&1 >/dev/null) | grep -q 'bez čtení rozvržení'; then
  layouts=0
  say
  say "== This rda reads no layout files (toml++ missing): the statements as filed are left out"
fi
if [ $layouts = 1 ]; then
say
say "== Statements 1 and 2 as the firm files them, with their totals and checks"
say "   rda statement data/P12A$month.RDA data/P12B$month.RDA --layout examples/data/statements.toml \\"
say "       --period $year-$month --check"
if [ $check = 1 ]; then
  shown=$(cd "$tree" && "$rda" "${filed[@]}" --check --format csv 2>&1) || problem "the layout's checks fail: $shown"
else
  (cd "$tree" && "$rda" "${filed[@]}" --check) || problem "the layout's checks fail (above)"
  echo
fi

# March beside February: the same statements of the month before, through
# the same programs, per column this period, the other, the change and
# the change in per cent.
compare=(--compare feb/P12A02.RDA --compare feb/P12B02.RDA)
say
say "== March beside February"
say "   rda statement data/P12A$month.RDA data/P12B$month.RDA --layout examples/data/statements.toml \\"
say "       --period $year-$month ${compare[*]}"
if [ $check = 1 ]; then
  (cd "$tree" && "$rda" "${filed[@]}" "${compare[@]}" --format csv --output csv/compare.csv) ||
    problem "rda statement --compare failed"
else
  (cd "$tree" && "$rda" "${filed[@]}" "${compare[@]}") || problem "rda statement --compare failed"
  echo
fi
fi

statement "Statement 3, and statement 3 regrouped (target row, account, amount code)" \
  "data/P12C$month.RDA" "regroup/P12C$month.RDA"

summary "PV150 line totals per key group (ZV, HS, VY), then of all groups" \
  "data/P150$month.RDA" lines.csv
summary "PV150 records whose account lies in no range of STRUK08" "data/P150MD.RDA"
# Line 30 is each group's result; the unmatched records are the financial
# items, which no cost centre carries. Together they make the month's result.
centres=$(awk "$awk_lib"'NR > 1 { csv($0, f); if (f[1] == "total" && f[5] == "30") s += cents(f[7]) }
  END { printf "%d", s }' "$tree/csv/summary-P150$month.csv")
rest=$(awk "$awk_lib"'NR > 1 { csv($0, f); if (f[1] == "total") s += cents(f[7]) - cents(f[6]) }
  END { printf "%d", s }' "$tree/csv/summary-P150MD.csv")
say "   Line 30 of all groups: $(kc "$centres"); the unmatched records, KD less KM: $(kc "$rest")"
agree "Result of the month from PV150 and from statement 2 (column 2)" \
  "$((centres + rest))" "$(result 2 <<<"$pl")"

# Every statement on one page for a browser and the printer.
(cd "$tree" && "$rda" statement "data/P12A$month.RDA" "data/P12B$month.RDA" "data/P12C$month.RDA" \
  "regroup/P12C$month.RDA" --captions "$here/data/captions.csv" --format html \
  --title "Truhlářství Dub s.r.o., výkazy za měsíc $month" --output statements.html)
say
say "== The statements for a browser and the printer: $tree/statements.html"
# The same statements as A4 sheets to print and archive, where rda has PDF.
if (cd "$tree" && "$rda" statement "data/P12A$month.RDA" "data/P12B$month.RDA" "data/P12C$month.RDA" \
  "regroup/P12C$month.RDA" --captions "$here/data/captions.csv" --format pdf \
  --title "Truhlářství Dub s.r.o., výkazy za měsíc $month" --output statements.pdf 2>"$tree/pdf.err"); then
  say "== The same statements as A4 sheets: $tree/statements.pdf"
elif grep -q 'bez formátu pdf' "$tree/pdf.err"; then
  say "== No statements.pdf: $(cat "$tree/pdf.err")"
else
  problem "rda statement --format pdf failed: $(cat "$tree/pdf.err")"
fi
rm -f "$tree/pdf.err"
# The statements as filed and signed, March beside February, for the
# browser and as A4 sheets.
if [ $layouts = 1 ]; then
  for format in html pdf; do
    if (cd "$tree" && "$rda" statement "data/P12A$month.RDA" "data/P12B$month.RDA" \
      "data/P12C$month.RDA" --layout "$layout" --period "$year-$month" "${compare[@]}" \
      --compare feb/P12C02.RDA --format $format --output filed.$format 2>"$tree/filed.err"); then
      say "== The statements as filed, March beside February: $tree/filed.$format"
    elif ! grep -q 'bez formátu pdf' "$tree/filed.err"; then
      problem "rda statement --layout --format $format failed: $(cat "$tree/filed.err")"
    fi
  done
  rm -f "$tree/filed.err"
fi

# --- The expected outputs -------------------------------------------------------

if [ $check = 1 ]; then
  for f in "${outputs[@]}"; do
    name=$(csv_name "$f")
    if ! diff -u "$here/expected/$name" "$tree/csv/$name" >&2; then
      problem "$f differs from examples/expected/$name"
    fi
  done
  if [ $status = 0 ]; then
    echo "sample month: all ${#outputs[@]} outputs as expected and the totals agree ($tree)"
  fi
  exit $status
fi

say
say "== Done. The files are in $tree:"
say "   RDF/        the definitions"
say "   *.RDA       the structures STR21, STRUK08 and STR0816"
say "   data/       OBRATY.RDA and P150.RDA in; P12A$month.RDA, P12B$month.RDA, P12C$month.RDA,"
say "               P150$month.RDA and P150MD.RDA out"
say "   regroup/    OBRATY.RDA in; P12C$month.RDA out, statement 3 regrouped"
say "   csv/        every output as CSV, and the statements and summaries as rda sums them"
say "   statements.html  the statements for a browser and the printer (A4)"
say "   statements.pdf   the same statements as A4 sheets"
say "   filed.html, filed.pdf  the statements as filed (examples/data/statements.toml), March"
say "               beside February"
say "   feb/        OBRATY.RDA in (February); P12A02.RDA, P12B02.RDA, P12C02.RDA out"
say "   Look into any of them with $rda dump FILE (a plain file needs --def RDF/NAME.RDF too)."
exit $status
