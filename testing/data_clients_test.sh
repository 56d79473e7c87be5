#!/usr/bin/env bash
# The forms of `rda dump`, `rda statement` and `rda summary` read by the
# programs people use, not by imitations of them, on the sample month that
# examples/demo.sh --check leaves in BUILD/sample-check:
#
# - openpyxl (Debian's python3-openpyxl, run by /usr/bin/python3) opens the
#   workbooks: every cell of a dump's sheet against the typed JSON dump
#   (numbers as numbers, days and months as dates, texts as texts), every
#   amount of the statements' and the summary's sheets against their CSV;
# - sqlite3 imports `rda dump --trim --lf` and sums KCS of column 1 of the
#   balance sheet to the statement's figure;
# - jq selects a record by a number of the typed JSON;
# - mlr (Debian's miller) filters the trimmed CSV to the same records;
# - Python's csv reads an --excel dump with delimiter ';' (UTF-8 with a
#   byte-order mark, and Windows-1250) to the values of the plain dump.
#
#   bash testing/data_clients_test.sh BUILD
#
# A client that is not installed is skipped with a message naming its
# package; with none of them the test ends with 77 (skipped).
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=$build/sample-check
rda=$build/rda
python=/usr/bin/python3
month=03

if [ ! -f "$tree/data/P12A03.RDA" ]; then
  echo "data_clients_test: $tree is missing; run examples/demo.sh $build --check first" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$tree"

ran=0
failed=0
skip() { echo "data_clients_test: $1 is not installed (apt-get install $2); its check is skipped"; }
fail() { echo "data_clients_test: $*" >&2; failed=$((failed + 1)); }
has_python_module() { [ -x "$python" ] && "$python" -c "import $1" 2>/dev/null; }

obraty=(data/OBRATY.RDA --def RDF/OBRATY.RDF)

# --- openpyxl -------------------------------------------------------------------
# A file with a field of every kind, days and months among them, besides the
# sample's: its definition (ASCII, CR LF) and values loaded with rda.
printf '%s\r\n' "ALL.RDA" "16 32" \
  "VM     1 1 15 1 0 1 0" "CISLO  1 1 104 8 0 5 0" "TEXT   2 2 0 8 0 8 0" \
  "CASTKA 4 6 200 3 0 14 0" "UCET   5 9 0 6 0 -6 0" "DRUH   9 11 0 4 0 8 0" \
  "DATUM  14 12 0 0 0 10 0" "MESIC  15 13 0 0 0 7 0" "DATUMS 10 14 0 0 0 8 0" \
  "MESICS 3 15 2 0 0 5 0" '$' "0" "1 PRIJEM" "2 VYDEJ" >"$work/ALL.RDF"
cat >"$work/all.csv" <<'EOF'
VM,CISLO,TEXT,CASTKA,UCET,DRUH,DATUM,MESIC,DATUMS,MESICS
0,5,Čáp,12.50,311000,1,15.03.2004,3.2004,01.01.90,12.99
0,0.3,"  mezery ",-543650.01,501,2,29.02.2000,12.2240,31.12.05,1.41
0,25.5,,0,0,0,,,,
0,1,ŽLUŤ,999999999.99,999999,15,31.12.2075,2.1900,2.1.1830,6.1840
EOF
"$rda" load "$work/ALL.RDF" "$work/ALL.RDA" <"$work/all.csv" >/dev/null

if has_python_module openpyxl; then
  ran=$((ran + 1))
  check_dump() {  # name, rda dump arguments...
    local name=$1
    shift
    "$rda" dump "$@" --format xlsx --output "$work/$name.xlsx"
    "$rda" dump "$@" --format json --typed --trim >"$work/$name.json"
    "$python" - "$work/$name.xlsx" "$work/$name.json" <<'EOF' || fail "the workbook of $name is not its dump"
import datetime, decimal, json, sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
records = json.load(open(sys.argv[2], encoding="utf-8"), parse_float=decimal.Decimal)
sheet = book.worksheets[0]
rows = list(sheet.iter_rows(values_only=True))
problems = []
if len(book.worksheets) != 1:
    problems.append("%d sheets, not one" % len(book.worksheets))
if sheet.freeze_panes != "A2":
    problems.append("the heading row is not frozen (%s)" % sheet.freeze_panes)
head = list(records[0].keys()) if records else []
if list(rows[0]) != head:
    problems.append("headings %r, not %r" % (rows[0], head))
if len(rows) - 1 != len(records):
    problems.append("%d rows for %d records" % (len(rows) - 1, len(records)))
for n, (row, record) in enumerate(zip(rows[1:], records), start=2):
    for column, (key, want) in enumerate(record.items()):
        got = row[column]
        where = "%s%d (%s)" % (openpyxl.utils.get_column_letter(column + 1), n, key)
        if isinstance(want, bool):
            # Whether the record is deleted: "ano" or "ne".
            if got != ("ano" if want else "ne"):
                problems.append("%s: %r for %s" % (where, got, want))
        elif isinstance(want, (int, decimal.Decimal)):
            # A number: a numeric cell of the same value.
            if type(got) not in (int, float) or decimal.Decimal(repr(got)) != want:
                problems.append("%s: %r is not the number %s" % (where, got, want))
        elif isinstance(got, datetime.datetime):
            # A day or a month: its parts as the text gives them.
            parts = [int(p) for p in want.split(".")]
            day = [got.day, got.month, got.year] if len(parts) == 3 else [got.month, got.year]
            if parts[-1] < 100:
                day[-1] %= 100
            if day != parts:
                problems.append("%s: %s is not the day %s" % (where, got.date(), want))
        elif want in ("", "00.00.0000", "00.00.00", "00.0000", "00.00"):
            if got is not None:
                problems.append("%s: %r where the text is empty" % (where, got))
        elif got != want:
            problems.append("%s: %r is not the text %r" % (where, got, want))
if problems:
    print("\n".join(problems[:20]), file=sys.stderr)
    sys.exit(1)
EOF
  }
  check_dump obraty "${obraty[@]}"
  check_dump all "$work/ALL.RDA" --def "$work/ALL.RDF" --all
  # The dates of ALL.RDA are dates, not texts.
  "$python" -c '
import datetime, sys, openpyxl
rows = list(openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows(values_only=True))
assert isinstance(rows[1][6], datetime.datetime) and isinstance(rows[1][7], datetime.datetime), rows[1]
' "$work/all.xlsx" || fail "the days of ALL.RDA are not dates"

  "$rda" statement data/P12A$month.RDA data/P12B$month.RDA data/P12C$month.RDA \
    regroup/P12C$month.RDA --captions "$here/examples/data/captions.csv" \
    --format xlsx --output "$work/statements.xlsx"
  "$rda" statement data/P12A$month.RDA data/P12B$month.RDA data/P12C$month.RDA \
    regroup/P12C$month.RDA --captions "$here/examples/data/captions.csv" \
    --format csv >"$work/cells.csv"
  "$python" - "$work/statements.xlsx" "$work/cells.csv" <<'EOF' || fail "the statements' workbook is not their cells"
import csv, decimal, sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
problems = []
found = 0
for cell in csv.DictReader(open(sys.argv[2], encoding="utf-8", newline="")):
    if cell["page"] == "" or cell["account"] != "":
        continue  # the regrouped statement and the accounts' rows
    name = "Výkaz %s, strana %s" % (cell["statement"], cell["page"])
    if name not in book.sheetnames:
        problems.append("no sheet %s" % name)
        continue
    sheet = book[name]
    rows = list(sheet.iter_rows(values_only=True))
    head = list(rows[0])
    if head[0] != "text řádku" or sheet.freeze_panes != "A2":
        problems.append("%s: captions not in the first column or no frozen heading" % name)
    column = head.index("sl. " + cell["column"])
    row = [r for r in rows[1:] if r[1] == int(cell["row"])]
    value = row[0][column] if row else None
    if value is None or decimal.Decimal(repr(value)) != decimal.Decimal(cell["amount"]):
        problems.append("%s, row %s, column %s: %r, not %s"
                        % (name, cell["row"], cell["column"], value, cell["amount"]))
    found += 1
if found == 0:
    problems.append("no cells compared")
if problems:
    print("\n".join(problems[:20]), file=sys.stderr)
    sys.exit(1)
EOF

  "$rda" summary data/P150$month.RDA --format xlsx --output "$work/summary.xlsx"
  "$rda" summary data/P150$month.RDA --format csv >"$work/summary.csv"
  "$python" - "$work/summary.xlsx" "$work/summary.csv" <<'EOF' || fail "the summary's workbook is not its lines"
import csv, decimal, sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
rows = list(book.worksheets[0].iter_rows(values_only=True))
head = list(rows[0])
# The line rows of every table in order: a line number and its amount.
got = [(r[head.index("řádek")], r[head.index("částka")]) for r in rows[1:]
       if isinstance(r[head.index("řádek")], int)]
want = [(int(r["line"]), decimal.Decimal(r["amount"]))
        for r in csv.DictReader(open(sys.argv[2], encoding="utf-8", newline=""))]
if len(book.worksheets) != 1 or [(n, decimal.Decimal(repr(a))) for n, a in got] != want:
    print("sheets %d, lines %r, want %r" % (len(book.worksheets), got[:5], want[:5]),
          file=sys.stderr)
    sys.exit(1)
EOF
else
  skip "Python's openpyxl for $python" python3-openpyxl
fi

# --- sqlite3 --------------------------------------------------------------------
# Column 1 of the balance sheet, summed from its cell records, against the
# statement's own sum of the cells of column 1 (in haléře, exactly).
"$rda" dump data/P12A$month.RDA --format csv --trim --lf >"$work/p12a.csv"
want=$("$rda" statement data/P12A$month.RDA --format csv | awk -F, '
  NR > 1 && $5 == "1" { s = $8; sub(/\./, "", s); total += s }
  END { printf "%.2f\n", total / 100 }')
if command -v sqlite3 >/dev/null; then
  ran=$((ran + 1))
  got=$(sqlite3 :memory: -cmd ".import --csv $work/p12a.csv p12a" \
    "SELECT printf('%.2f', sum(KCS)) FROM p12a WHERE SLOUP=1" || true)
  [ "$got" = "$want" ] || fail "sqlite3: sum(KCS) of SLOUP=1 is $got, the statement's $want"
  count=$(sqlite3 :memory: -cmd ".import --csv $work/p12a.csv p12a" \
    "SELECT count(*) FROM p12a WHERE SLOUP=1" || true)
else
  skip sqlite3 sqlite3
fi

# --- jq -------------------------------------------------------------------------
if command -v jq >/dev/null; then
  ran=$((ran + 1))
  want=$(awk -F, '$1 == "311000" { print $2 }' "$here/examples/data/OBRATY.csv")
  got=$("$rda" dump "${obraty[@]}" --format json --typed --trim |
    jq -r '.[] | select(.MD == 311000) | .NAZEV' || true)
  if [ -z "$want" ] || [ "$got" != "$want" ]; then
    fail "jq: the record of MD 311000 is \"$got\", not \"$want\""
  fi
  typed=$("$rda" dump data/P12A$month.RDA --format json --typed |
    jq -c '[.[] | .KCS | type] | unique' || true)
  [ "$typed" = '["number"]' ] || fail "jq: KCS is $typed, not a number"
else
  skip jq jq
fi

# --- mlr --------------------------------------------------------------------------
if command -v mlr >/dev/null; then
  ran=$((ran + 1))
  # shellcheck disable=SC2016,SC1010  # mlr's own expression and verb chain
  got=$(mlr --icsv --ocsv --headerless-csv-output filter '$SLOUP == 1' then count \
    "$work/p12a.csv" || true)
  want=$(awk -F, 'NR > 1 && $3 == "1"' "$work/p12a.csv" | wc -l)
  if [ "$got" != "$want" ] || [ "$want" -eq 0 ]; then
    fail "mlr: $got records of SLOUP 1, the dump has $want"
  fi
  if [ -n "${count:-}" ] && [ "$count" != "$want" ]; then
    fail "sqlite3 finds $count records of SLOUP 1, the dump has $want"
  fi
else
  skip mlr miller
fi

# --- Python's csv -----------------------------------------------------------------
if [ -x "$python" ]; then
  ran=$((ran + 1))
  "$rda" dump "${obraty[@]}" --format csv --trim >"$work/plain.csv"
  "$rda" dump "${obraty[@]}" --format csv --excel >"$work/excel.csv"
  "$rda" dump "${obraty[@]}" --format csv --excel --encoding cp1250 >"$work/excel-1250.csv"
  "$python" - "$work/plain.csv" "$work/excel.csv" "$work/excel-1250.csv" <<'EOF' || fail "Python's csv does not read the --excel dump as the plain one"
import csv, re, sys

def rows(path, encoding, delimiter):
    with open(path, encoding=encoding, newline="") as f:
        return list(csv.reader(f, delimiter=delimiter))

plain = rows(sys.argv[1], "utf-8", ",")
problems = []
for path, encoding in ((sys.argv[2], "utf-8-sig"), (sys.argv[3], "cp1250")):
    excel = rows(path, encoding, ";")
    if len(excel) != len(plain) or excel[0] != plain[0]:
        problems.append("%s: %d rows, head %r" % (path, len(excel), excel[0]))
        continue
    for a, b in zip(plain[1:], excel[1:]):
        # Numbers with a decimal comma, texts with their trailing blanks.
        comma = [x.replace(".", ",") if re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", x) else x for x in a]
        if [x.rstrip() for x in b] != comma:
            problems.append("%s: %r is not %r" % (path, b, a))
    if not any("ř" in x or "í" in x for r in excel for x in r):
        problems.append("%s: no Czech letters read" % path)
if problems:
    print("\n".join(problems[:20]), file=sys.stderr)
    sys.exit(1)
EOF
else
  skip "$python" python3
fi

if [ $ran -eq 0 ]; then
  echo "data_clients_test: no client installed; skipped"
  exit 77
fi
if [ $failed -gt 0 ]; then
  echo "data_clients_test: $failed of the checks failed" >&2
  exit 1
fi
echo "data_clients_test: $ran clients read rda's forms of the sample month as rda dumps them"
