#!/usr/bin/env bash
# Runs the real PV150 and PV120 on synthetic months and prints two tables:
#
# - median wall time (process start included), records per second and
#   peak resident memory, for 10 thousand, 100 thousand and 1 million
#   input records with 500 and 5,000 ranges in the structure files; PV120
#   with statement type 0, where every account of the structure feeds
#   three cells;
# - PV120 on a month of 100 thousand turnover records whose 500-line
#   structure has twenty levels of ranges, so that a live record feeds
#   about twenty cells: cell records per turnover record, median wall
#   time, cell records written per second, peak memory.
#
#   bench/run_bench.sh BUILD_DIR [RUNS]
#
# The months are made once by BUILD_DIR/pv_bench_gen under
# BUILD_DIR/bench-data/ (again when the generator changes). Each program
# runs once untimed (so that its files are in the page cache), then RUNS
# times (5 by default) started straight from this shell, and once more
# under GNU time for its peak resident memory. Every run starts without
# the outputs of the run before, which are removed first and untimed, as
# the first run of a month finds none: truncating the outputs of a run
# moments before costs the file system tens of milliseconds per large file
# on a disk mounted with discard. BENCH_SIZES and BENCH_RANGES choose other
# numbers of records and ranges for the first table.
set -euo pipefail

build=$(cd "$1" && pwd)
runs=${2:-5}
data="$build/bench-data"
gen="$build/pv_bench_gen"
stamp=$(md5sum "$gen" | cut -d' ' -f1)
timer=/usr/bin/time
[ -x "$timer" ] || { echo "run_bench.sh: $timer (package time) is needed" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Makes the month DIR (RECORDS RANGES [LEVELS]) unless it is there from
# this generator.
month() {
  local dir=$1
  shift
  if [ "$(cat "$dir/.stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$dir"
    "$gen" "$dir" "$1" "$2" 20051 "${3:-3}"
    echo "$stamp" > "$dir/.stamp"
  fi
}

# Runs PROG with the arguments of its bench in the month DIR as told
# above; sets wall (median ms) and peak (MB).
time_program() {
  local dir=$1 prog=$2 args outputs
  if [ "$prog" = PV150 ]; then
    args=(07 ../DEF/ "")
    outputs=(P15007.RDA P150MD.RDA)
  else
    args=(07 ../DEF/ OBRATY.RDA 0)
    outputs=(P12A07.RDA P12B07.RDA P12C07.RDA)
  fi
  cd "$dir/work"
  "$build/$prog" "${args[@]}" </dev/null >/dev/null
  local walls=() start end
  for _ in $(seq "$runs"); do
    rm -f "${outputs[@]}"
    start=$EPOCHREALTIME
    "$build/$prog" "${args[@]}" </dev/null >/dev/null
    end=$EPOCHREALTIME
    walls+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')")
  done
  rm -f "${outputs[@]}"
  "$timer" -f %M -o "$dir/rss.txt" "$build/$prog" "${args[@]}" </dev/null >/dev/null
  peak=$(awk '{ k = $1 } END { printf "%.1f", k / 1024 }' "$dir/rss.txt")
  cd - >/dev/null
  wall=$(printf '%s\n' "${walls[@]}" | median)
}

printf '%-6s %10s %7s %12s %14s %10s\n' program records ranges "median ms" "records/s" "peak MB"
for ranges in ${BENCH_RANGES:-500 5000}; do
  for records in ${BENCH_SIZES:-10000 100000 1000000}; do
    dir="$data/${records}_${ranges}"
    month "$dir" "$records" "$ranges"
    for prog in PV150 PV120; do
      time_program "$dir" "$prog"
      awk -v p="$prog" -v n="$records" -v r="$ranges" -v w="$wall" -v k="$peak" \
        'BEGIN { printf "%-6s %10d %7d %12.1f %14.0f %10.1f\n", p, n, r, w, n / (w / 1000), k }'
    done
  done
done

# PV120 on the month of many cells per record: the cell records of the
# three statement files (rda info) per turnover record, and written per
# second of the median run.
cmake --build "$build" --target rda >/dev/null
records=100000
ranges=500
dir="$data/${records}_${ranges}_20"
month "$dir" "$records" "$ranges" 20
time_program "$dir" PV120
cells=0
for file in P12A07.RDA P12B07.RDA P12C07.RDA; do
  count=$("$build/rda" info "$dir/work/$file" | sed -n 's/^Počet vět: *//p')
  cells=$((cells + count))
done
echo
printf '%-6s %10s %7s %9s %12s %14s %10s\n' program records ranges cells/rec "median ms" "cells/s" \
  "peak MB"
awk -v n="$records" -v r="$ranges" -v c="$cells" -v w="$wall" -v k="$peak" 'BEGIN {
  printf "%-6s %10d %7d %9.1f %12.1f %14.0f %10.1f\n", "PV120", n, r, c / n, w, c / (w / 1000), k
}'

# rda statement on the statements PV120 wrote for the largest months above
# (statement 1: every live turnover record is one cell record): the records
# summed into cells and laid out as text and as HTML, median wall time of
# RUNS runs, process start included. rda is built here when missing or out
# of date.
cmake --build "$build" --target rda >/dev/null
records=$(printf '%s\n' ${BENCH_SIZES:-10000 100000 1000000} | sort -n | tail -1)
echo
printf '%-18s %10s %7s %12s %14s %10s\n' subcommand records cells "median ms" "records/s" "peak MB"
for ranges in ${BENCH_RANGES:-500 5000}; do
  work="$data/${records}_${ranges}/work"
  for file in P12A07.RDA P12C07.RDA; do
    [ -f "$work/$file" ] || continue
    count=$("$build/rda" info "$work/$file" | sed -n 's/^Počet vět: *//p')
    lines=$("$build/rda" statement "$work/$file" --format csv | wc -l)
    cells=$((lines - 1))
    for format in text html; do
      args=(statement "$work/$file" --format "$format")
      "$build/rda" "${args[@]}" >/dev/null
      walls=()
      for _ in $(seq "$runs"); do
        start=$EPOCHREALTIME
        "$build/rda" "${args[@]}" >/dev/null
        end=$EPOCHREALTIME
        walls+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')")
      done
      "$timer" -f %M -o "$work/rss.txt" "$build/rda" "${args[@]}" >/dev/null
      peak=$(tail -1 "$work/rss.txt")
      wall=$(printf '%s\n' "${walls[@]}" | median)
      awk -v p="statement $format" -v n="$count" -v c="$cells" -v w="$wall" -v k="$peak" \
        'BEGIN { printf "%-18s %10d %7d %12.1f %14.0f %10.1f\n", p, n, c, w, n / (w / 1000), k / 1024 }'
    done
  done
done

# rda dump of the largest month's PV150 input as a table, CSV and JSON,
# and rda load of that CSV into a new file (every value stored and read
# back to see that it was kept whole, the file on the disk before it takes
# its name): median wall time of RUNS runs, process start included, output
# to /dev/null. The load's target is removed, untimed, before each run.
records=$(printf '%s\n' ${BENCH_SIZES:-10000 100000 1000000} | sort -n | tail -1)
ranges=$(printf '%s\n' ${BENCH_RANGES:-500 5000} | head -1)
work="$data/${records}_${ranges}/work"
loaded="$data/rda-load"
mkdir -p "$loaded"
"$build/rda" dump "$work/P150.RDA" --format csv >"$loaded/P150.csv"
count=$("$build/rda" info "$work/P150.RDA" | sed -n 's/^Počet vět: *//p')
echo
printf '%-18s %10s %12s %14s %10s\n' subcommand records "median ms" "records/s" "peak MB"
for job in table csv json load; do
  if [ "$job" = load ]; then
    args=(load "$data/${records}_${ranges}/DEF/PV150.RDF" "$loaded/P150.RDA")
    input="$loaded/P150.csv"
  else
    args=(dump "$work/P150.RDA" --format "$job")
    input=/dev/null
  fi
  rm -f "$loaded/P150.RDA"
  "$build/rda" "${args[@]}" <"$input" >/dev/null
  walls=()
  for _ in $(seq "$runs"); do
    rm -f "$loaded/P150.RDA"
    start=$EPOCHREALTIME
    "$build/rda" "${args[@]}" <"$input" >/dev/null
    end=$EPOCHREALTIME
    walls+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')")
  done
  rm -f "$loaded/P150.RDA"
  "$timer" -f %M -o "$loaded/rss.txt" "$build/rda" "${args[@]}" <"$input" >/dev/null
  peak=$(tail -1 "$loaded/rss.txt")
  wall=$(printf '%s\n' "${walls[@]}" | median)
  label="dump $job"
  if [ "$job" = load ]; then label="load csv"; fi
  awk -v p="$label" -v n="$count" -v w="$wall" -v k="$peak" \
    'BEGIN { printf "%-18s %10d %12.1f %14.0f %10.1f\n", p, n, w, n / (w / 1000), k / 1024 }'
done
rm -f "$loaded/P150.RDA"
