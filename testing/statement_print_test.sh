#!/usr/bin/env bash
# The sample month's statements on paper, as a person would look at them.
#
#   bash testing/statement_print_test.sh BUILD pdf    the PDF rda writes
#   bash testing/statement_print_test.sh BUILD html   the HTML page printed
#                                                     by headless Chromium
#
# In the tree that examples/demo.sh --check leaves (BUILD/sample-check),
# rda writes the four statements as PDF, or as HTML that Chromium prints to
# PDF without its own header and footer. Then, read back with poppler:
#  - every sheet is A4 (pdfinfo), and every font is embedded (pdffonts);
#  - every sheet carries the running header (the title), the date of
#    preparation and "strana N z M", M being the number of sheets;
#  - every row of every statement that `rda statement --format csv` gives
#    for the same files (its number, caption and amounts, or account, code
#    and amount) is whole on one line of one sheet, after its table's
#    heading, in order (pdftotext -layout);
#  - the HTML's sheets are those of rda's PDF: as many, and the same text
#    on each;
#  - the same for the statements as the firm's layout file has them
#    (examples/data/statements.toml): firm and IČO in the header of every
#    sheet, each statement's title, the signatures and the checks.
# The first sheet is rendered to BUILD/statement-print/MODE-sheet-1.png
# (pdftoppm) for a person to look at.
#
# Ends with 77 (skipped) when a tool it needs is missing (Debian: chromium,
# poppler-utils) or rda was built without PDF.
set -euo pipefail

build=$(cd "$1" && pwd)
mode=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=$build/sample-check
keep=$build/statement-print
month=03
title="Truhlářství Dub s.r.o., výkazy za měsíc $month"
name=statement_print_test/$mode

skip() { echo "$name: $*; skipped"; exit 77; }
fail() { echo "$name: $*" >&2; exit 1; }
tools=(pdftotext pdfinfo pdffonts pdftoppm)
[ "$mode" = html ] && tools+=(chromium)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (apt-get install chromium poppler-utils)"
done
[ -d "$tree/data" ] || fail "$tree is missing; run examples/demo.sh $build --check first"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$keep"
files=("data/P12A$month.RDA" "data/P12B$month.RDA" "data/P12C$month.RDA" "regroup/P12C$month.RDA")
statements() {  # rda statement options...
  (cd "$tree" && "$build/rda" statement "${files[@]}" --captions "$here/examples/data/captions.csv" \
    --title "$title" "$@")
}

# rda's PDF, needed in both modes (the HTML's sheets are compared with it).
if ! statements --format pdf --output "$work/rda.pdf" 2>"$work/rda.err"; then
  if grep -q 'bez formátu pdf' "$work/rda.err"; then skip "$(cat "$work/rda.err")"; fi
  cat "$work/rda.err" >&2
  fail "rda statement --format pdf failed"
fi
print_html() {  # page.html out.pdf
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --no-pdf-header-footer --print-to-pdf="$2" \
    "file://$1" >"$work/chromium.log" 2>&1 ||
    { cat "$work/chromium.log" >&2; fail "chromium failed"; }
  [ -s "$2" ] || fail "chromium wrote no PDF"
}
if [ "$mode" = pdf ]; then
  pdf=$work/rda.pdf
else
  statements --format html --output "$work/statements.html"
  print_html "$work/statements.html" "$work/html.pdf"
  pdf=$work/html.pdf
fi
statements --format csv >"$work/cells.csv"

# Every sheet A4, every font embedded; the number of sheets on standard output.
sheets() {
  local n
  n=$(pdfinfo "$1" | awk '/^Pages:/ { print $2 }')
  [ "${n:-0}" -ge 1 ] || fail "$1 has no pages"
  if pdfinfo -f 1 -l "$n" "$1" | grep '^Page .* size:' | grep -v '(A4)' >&2; then
    fail "the sheets above are not A4"
  fi
  if pdffonts "$1" | awk 'NR > 2 && $(NF - 4) != "yes"' | grep . >&2; then
    fail "the fonts above are not embedded"
  fi
  echo "$n"
}
pages=$(sheets "$pdf")
pdftoppm -r 60 -f 1 -l 1 -png "$pdf" "$work/sheet"
cp "$work"/sheet*.png "$keep/$mode-sheet-1.png"
cp "$pdf" "$keep/$mode.pdf"

# One line "page<TAB>text" per line of a PDF's text; pages end with a form feed.
lines() {
  pdftotext -layout "$1" - |
    awk 'BEGIN { RS = "\f" } { n = split($0, l, "\n"); for (i = 1; i <= n; i++) print NR "\t" l[i] }'
}
lines "$pdf" >"$work/lines.tsv"

awk -F '\t' -v pages="$pages" -v title="$title" -v name="$name" '
  # A CSV record (quoted fields, no line breaks inside) into f[1..n].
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
  # A text without its blanks, thin and no-break spaces included, so that
  # a line compares whatever spacing the PDF gives it.
  function squeeze(s) {
    gsub(/[ \t\r]/, "", s); gsub(thin, "", s); gsub(nbsp, "", s); gsub(nnbsp, "", s)
    return s
  }
  function czech(amount) { sub(/\./, ",", amount); return amount }
  function fail(why) { print name ": " why > "/dev/stderr"; failed = 1; exit 1 }
  BEGIN {
    thin = sprintf("%c%c%c", 226, 128, 137); nbsp = sprintf("%c%c", 194, 160)
    nnbsp = sprintf("%c%c%c", 226, 128, 175)
  }
  FNR == 1 { file++ }
  file == 1 {
    lines++; page[lines] = $1; text[lines] = squeeze(substr($0, length($1) + 2))
    all[$1] = all[$1] "\n" text[lines]
    next
  }
  FNR == 1 { next }
  {
    csv($0, f)
    # file, statement, page, row, column, account, caption, amount, second_amount
    if (f[3] == "") {
      head = "Výkaz " f[2] ", přeskupený"; key = NR
      shown = f[4] " " f[7] " " f[6] " " f[5] " " czech(f[8])
    } else if (f[6] != "" && f[3] == "0" && f[5] == "0") {
      head = "Výkaz " f[2] ", účty mimo řádky výkazu"; key = NR
      shown = f[7] " " czech(f[8]) " " czech(f[9])
    } else {
      head = "Výkaz " f[2] ", strana " f[3]; key = f[1] SUBSEP f[2] SUBSEP f[3] SUBSEP f[4]
      shown = f[4] " " f[7] " " czech(f[8])
    }
    s = f[1] SUBSEP head
    if (!(s in section)) { section[s] = ++sections; heading[sections] = head; where[sections] = f[1] }
    if (!(key in row)) {
      row[key] = ++rows; in_section[rows] = section[s]; want[rows] = shown; label[rows] = $0
    } else {
      want[row[key]] = want[row[key]] " " czech(f[8])
    }
  }
  END {
    if (failed) exit 1
    if (rows == 0) fail("rda statement gave no cells")
    for (p = 1; p <= pages; p++) {
      if (index(all[p], "\n" squeeze(title)) == 0) fail("sheet " p " has no running header \"" title "\"")
      if (index(all[p], "\nsestaveno") == 0) fail("sheet " p " has no date of preparation")
      if (index(all[p], squeeze("strana " p " z " pages)) == 0) fail("sheet " p " has no \"strana " p " z " pages "\"")
    }
    at = 1; r = 1
    for (s = 1; s <= sections; s++) {
      h = squeeze(heading[s])
      while (at <= lines && text[at] != h) at++
      if (at > lines) fail("no heading \"" heading[s] "\" (" where[s] ") in order in the PDF")
      at++
      for (; r <= rows && in_section[r] == s; r++) {
        w = squeeze(want[r])
        while (at <= lines && text[at] != w) at++
        if (at > lines) fail("the row \"" want[r] "\" of \"" heading[s] "\" is not whole on one line of one sheet after its heading (cell " label[r] ")")
        at++
      }
    }
    printf "%s: %d tables and their %d rows found whole on %d A4 sheets with header and page numbers\n",
      name, sections, rows, pages
  }
' "$work/lines.tsv" "$work/cells.csv" || {
  echo "$name: the text of the PDF was:" >&2
  pdftotext -layout "$pdf" - >&2
  exit 1
}

# The text of each sheet, blanks aside: "page<TAB>text".
squeezed() {
  lines "$1" | awk -F '\t' '{ t = substr($0, length($1) + 2); gsub(/[ \t\r]|\xe2\x80\x89|\xc2\xa0/, "", t); if (t != "") print $1 "\t" t }'
}
same_sheets() {  # rda.pdf printed.pdf what
  if ! diff <(squeezed "$1") <(squeezed "$2") >"$work/sheets.diff"; then
    cat "$work/sheets.diff" >&2
    fail "the printed HTML's sheets of $3 differ from rda's PDF (< PDF, > HTML; page<TAB>text)"
  fi
}
if [ "$mode" = html ]; then
  same_sheets "$work/rda.pdf" "$pdf" "the statements"
  echo "$name: the printed page gives the $pages sheets of rda's PDF, the same text on each"
fi

# The statements as the firm files them, by its layout file.
layout=$here/examples/data/statements.toml
[ -f "$layout" ] || exit 0
statements --layout "$layout" --period 2026-$month --format pdf --output "$work/layout.pdf"
if [ "$mode" = html ]; then
  statements --layout "$layout" --period 2026-$month --format html --output "$work/layout.html"
  print_html "$work/layout.html" "$work/layout-html.pdf"
  sheets "$work/layout-html.pdf" >/dev/null
  same_sheets "$work/layout.pdf" "$work/layout-html.pdf" "the layout file's statements"
  cp "$work/layout-html.pdf" "$keep/html-layout.pdf"
  echo "$name: the layout file's statements print as rda's PDF has them"
  exit 0
fi
n=$(sheets "$work/layout.pdf")
cp "$work/layout.pdf" "$keep/pdf-layout.pdf"
pdftoppm -r 60 -f 1 -l 1 -png "$work/layout.pdf" "$work/layout-sheet"
cp "$work"/layout-sheet*.png "$keep/pdf-layout-sheet-1.png"
firm=$(sed -n 's/^name = "\(.*\)"$/\1/p' "$layout" | head -1)
ico=$(sed -n 's/^ico = "\(.*\)"$/\1/p' "$layout" | head -1)
for p in $(seq 1 "$n"); do
  text=$(pdftotext -layout -f "$p" -l "$p" "$work/layout.pdf" - | sed 's/\xe2\x80\x89//g; s/ //g')
  first=$(printf '%s\n' "$text" | grep -a -m1 .)
  case $first in
    *"$(tr -d ' ' <<<"$firm, IČO $ico")"*) ;;
    *) fail "sheet $p of the layout's PDF is not headed with the firm and its IČO: $first" ;;
  esac
  grep -aq "strana${p}z${n}" <<<"$text" || fail "sheet $p of the layout's PDF has no \"strana $p z $n\""
done
all=$(pdftotext -layout "$work/layout.pdf" - | tr -d ' ')
for want in $(sed -n 's/^title = "\(.*\)"$/\1/p' "$layout" | tr -d ' ') Sestavil Schválil Kontroly; do
  grep -aq -- "$want" <<<"$all" || fail "the layout's PDF does not show \"$want\""
done
echo "$name: the layout file's statements on $n sheets, each headed with firm and IČO and numbered"
