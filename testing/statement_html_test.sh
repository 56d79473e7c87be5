#!/usr/bin/env bash
# The sample month's statements as a browser prints them. The page that
# examples/demo.sh --check writes (BUILD/sample-check/statements.html) is
# printed to PDF and photographed by headless Chromium; the text of the PDF
# (pdftotext -layout) must hold, page by page, every row of every statement
# that `rda statement --format csv` gives for the same files: its number,
# caption and amounts (or account, code and amount) whole on one line of
# one PDF page, in order, and each statement page must begin on a new PDF
# page. The PDF must be A4.
#
#   bash testing/statement_html_test.sh BUILD
#
# Ends with 77 (skipped) when chromium or pdftotext (Debian: chromium,
# poppler-utils) is not installed.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=$build/sample-check
html=$tree/statements.html
month=03

for tool in chromium pdftotext pdfinfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "statement_html_test: $tool is not installed (apt-get install chromium poppler-utils); skipped"
    exit 77
  fi
done
if [ ! -s "$html" ]; then
  echo "statement_html_test: $html is missing; run examples/demo.sh $build --check first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
browser() {  # arguments for the kind of output
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" "$@" "file://$html" >"$work/chromium.log" 2>&1 ||
    { cat "$work/chromium.log" >&2; echo "statement_html_test: chromium failed" >&2; exit 1; }
}
browser --no-pdf-header-footer --print-to-pdf="$work/out.pdf"
browser --window-size=1000,1400 --screenshot="$work/out.png"
for f in out.pdf out.png; do
  if [ ! -s "$work/$f" ]; then echo "statement_html_test: chromium wrote no $f" >&2; exit 1; fi
done
if ! pdfinfo "$work/out.pdf" | grep -q '^Page size:.*(A4)'; then
  pdfinfo "$work/out.pdf" >&2
  echo "statement_html_test: the PDF is not A4" >&2
  exit 1
fi

(cd "$tree" && "$build/rda" statement "data/P12A$month.RDA" "data/P12B$month.RDA" \
  "data/P12C$month.RDA" "regroup/P12C$month.RDA" --captions "$here/examples/data/captions.csv" \
  --format csv) >"$work/cells.csv"
pdftotext -layout "$work/out.pdf" "$work/out.txt"
# One line "page<TAB>text" per line of the PDF's text; pages end with a form feed.
awk 'BEGIN { RS = "\f" } { n = split($0, l, "\n"); for (i = 1; i <= n; i++) print NR "\t" l[i] }' \
  "$work/out.txt" >"$work/lines.tsv"

awk -F '\t' '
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
  function fail(why) { print "statement_html_test: " why > "/dev/stderr"; failed = 1; exit 1 }
  BEGIN {
    thin = sprintf("%c%c%c", 226, 128, 137); nbsp = sprintf("%c%c", 194, 160)
    nnbsp = sprintf("%c%c%c", 226, 128, 175)
  }
  FNR == 1 { file++ }
  file == 1 { lines++; page[lines] = $1; text[lines] = squeeze(substr($0, length($1) + 2)); next }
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
    at = 1; last_page = 0; r = 1
    for (s = 1; s <= sections; s++) {
      h = squeeze(heading[s])
      while (at <= lines && text[at] != h) at++
      if (at > lines) fail("no heading \"" heading[s] "\" (" where[s] ") in order in the PDF")
      if (s > 1 && page[at] <= last_page) {
        fail("\"" heading[s] "\" (" where[s] ") does not begin a new PDF page (page " page[at] ")")
      }
      at++
      for (; r <= rows && in_section[r] == s; r++) {
        w = squeeze(want[r])
        while (at <= lines && text[at] != w) at++
        if (at > lines) fail("the row \"" want[r] "\" of \"" heading[s] "\" is not whole on one line of one PDF page after its heading (cell " label[r] ")")
        last_page = page[at]; at++
      }
    }
    printf "statement_html_test: %d statement pages and their %d rows found whole on %d PDF pages\n",
      sections, rows, last_page
  }
' "$work/lines.tsv" "$work/cells.csv" || {
  echo "statement_html_test: the text of the PDF was:" >&2
  cat "$work/out.txt" >&2
  exit 1
}
