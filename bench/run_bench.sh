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

# rda and the limits against the programs, in pairs: each job A runs in
# turn with the run it is measured against, B (A B A B …, RUNS times each
# after one untimed run of both), every run under GNU time for its
# processor time and peak memory; printed are the medians of A and of B
# and the median of the ratios A/B pair by pair, which holds when the
# machine's speed drifts. Outputs a run would replace are removed, untimed,
# before it. Jobs on the largest month with 500 ranges (PV150's), on the
# month of many cells (PV120's), and on the worst cases of pv_bench_gen
# --worst with as many records: the keyed diff of two files whose keys are
# all distinct and in unrelated orders, the statement of as many distinct
# cells.
cmake --build "$build" --target rda pv_bench_limit >/dev/null
records=$(printf '%s\n' ${BENCH_SIZES:-10000 100000 1000000} | sort -n | tail -1)
big="$data/${records}_500"
month "$big" "$records" 500
cells="$data/100000_500_20"
worst="$data/worst_$records"
if [ "$(cat "$worst/.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$worst"
  "$gen" --worst "$worst" "$records"
  echo "$stamp" >"$worst/.stamp"
fi
mkdir -p "$big/copy" "$cells/cat"
rda_count() { "$build/rda" info "$1" | sed -n 's/^Počet vět: *//p'; }
cp "$big/work/P150.RDA" "$big/copy/P150.RDA"
(cd "$big/work" && "$build/PV150" 07 ../DEF/ "" </dev/null >/dev/null)
cp "$big/work/P15007.RDA" "$big/copy/P15007.RDA"
(cd "$cells/work" && "$build/PV120" 07 ../DEF/ OBRATY.RDA 0 </dev/null >/dev/null)
cell_records=0
for file in P12A07.RDA P12B07.RDA P12C07.RDA; do
  cp "$cells/work/$file" "$cells/cat/$file"
  cell_records=$((cell_records + $(rda_count "$cells/cat/$file")))
done
pv150=("$build/PV150" 07 ../DEF/ "")
pv120=("$build/PV120" 07 ../DEF/ OBRATY.RDA 0)
clean150=(P15007.RDA P150MD.RDA LIMIT07.RDA LIMITMD.RDA)
clean120=(P12A07.RDA P12B07.RDA P12C07.RDA ../cat/A ../cat/B ../cat/C)
line=$("$build/rda" dump "$big/copy/P15007.RDA" --format csv | sed -n 2p | cut -d, -f1-4 |
  tr -d '" ' | tr , /)
cell=$("$build/rda" statement "$cells/cat/P12A07.RDA" --format csv | sed -n 2p |
  cut -d, -f2-5 | tr , /)

# Runs "$@" in the current directory under GNU time; appends its wall
# time (ms) to walls, processor time (ms) to cpus, peak (MB) to peaks.
timed() {
  local start end
  start=$EPOCHREALTIME
  "$timer" -f '%U %S %M' -o "$data/pair.txt" "$@" </dev/null >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  walls+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')")
  # The last line: GNU time puts one about the exit status before it.
  cpus+=("$(awk 'END { printf "%.1f", ($1 + $2) * 1000 }' "$data/pair.txt")")
  peaks+=("$(awk 'END { printf "%.1f", $3 / 1024 }' "$data/pair.txt")")
}

# pair LABEL DIR UNITS BLABEL: job A is the array a, B the array b, both
# run in DIR; UNITS records or cells make A's rate.
pair() {
  local label=$1 dir=$2 units=$3 blabel=$4 ratios=() cpu_ratios=() i
  local a_wall=() a_cpu=() a_peak=() b_wall=() b_cpu=() b_peak=()
  cd "$dir"
  rm -f "${clean[@]}"
  "${a[@]}" </dev/null >/dev/null 2>&1 || true
  rm -f "${clean[@]}"
  "${b[@]}" </dev/null >/dev/null 2>&1 || true
  for i in $(seq "$runs"); do
    walls=() cpus=() peaks=()
    rm -f "${clean[@]}"
    timed "${a[@]}"
    rm -f "${clean[@]}"
    timed "${b[@]}"
    a_wall+=("${walls[0]}") a_cpu+=("${cpus[0]}") a_peak+=("${peaks[0]}")
    b_wall+=("${walls[1]}") b_cpu+=("${cpus[1]}") b_peak+=("${peaks[1]}")
    ratios+=("$(awk -v x="${walls[0]}" -v y="${walls[1]}" 'BEGIN { printf "%.3f", x / y }')")
    cpu_ratios+=("$(awk -v x="${cpus[0]}" -v y="${cpus[1]}" \
      'BEGIN { printf "%.3f", (y > 0 ? x / y : 0) }')")
  done
  rm -f "${clean[@]}"
  cd - >/dev/null
  local aw ac ap bw bp r rc
  aw=$(printf '%s\n' "${a_wall[@]}" | median)
  ac=$(printf '%s\n' "${a_cpu[@]}" | median)
  ap=$(printf '%s\n' "${a_peak[@]}" | median)
  bw=$(printf '%s\n' "${b_wall[@]}" | median)
  bp=$(printf '%s\n' "${b_peak[@]}" | median)
  r=$(printf '%s\n' "${ratios[@]}" | median)
  rc=$(printf '%s\n' "${cpu_ratios[@]}" | median)
  awk -v l="$label" -v w="$aw" -v c="$ac" -v p="$ap" -v u="$units" -v bl="$blabel" -v bw="$bw" \
    -v bp="$bp" -v r="$r" -v rc="$rc" 'BEGIN {
      printf "%-24s %9.1f %9.1f %8.1f %12.0f   %-10s %9.1f %8.1f %7.2f %7.2f\n",
        l, w, c, p, u / (w / 1000), bl, bw, bp, r, rc
    }'
}

echo
printf '%-24s %9s %9s %8s %12s   %-10s %9s %8s %7s %7s\n' job "wall ms" "cpu ms" "peak MB" \
  "units/s" "against" "wall ms" "peak MB" "wall x" "cpu x"
clean=("${clean150[@]}")
a=("${pv150[@]}") b=("$build/pv_bench_limit")
pair "PV150" "$big/work" "$records" "limit"
b=("${pv150[@]}")
a=("$build/rda" diff P150.RDA ../copy/P150.RDA)
pair "diff" "$big/work" "$records" "PV150"
a=("$build/rda" diff --key ZV,HS,VY,MD P150.RDA ../copy/P150.RDA)
pair "diff --key" "$big/work" "$records" "PV150"
a=("$build/rda" diff --key ZV,HS,VY,MD "$worst/work/KEYSA.RDA" "$worst/work/KEYSB.RDA")
pair "diff --key, worst" "$big/work" "$records" "PV150"
a=("$build/rda" summary ../copy/P15007.RDA)
pair "summary" "$big/work" "$(rda_count "$big/copy/P15007.RDA")" "PV150"
a=("$build/rda" doctor PV150 07 ../DEF/ "")
pair "doctor PV150" "$big/work" "$records" "PV150"
a=("$build/rda" trace PV150 07 ../DEF/ "" --line "$line")
pair "trace PV150" "$big/work" "$records" "PV150"
clean=("${clean120[@]}")
b=("${pv120[@]}")
a=("${pv120[@]}")
b=(sh -c 'cat ../cat/P12A07.RDA >../cat/A; cat ../cat/P12B07.RDA >../cat/B; cat ../cat/P12C07.RDA >../cat/C')
pair "PV120 (cells written)" "$cells/work" "$cell_records" "cat"
b=("${pv120[@]}")
a=("$build/rda" doctor PV120 07 ../DEF/ OBRATY.RDA 0)
pair "doctor PV120" "$cells/work" 100000 "PV120"
a=("$build/rda" trace PV120 07 ../DEF/ OBRATY.RDA 0 --cell "$cell")
pair "trace PV120" "$cells/work" 100000 "PV120"
for format in text html; do
  a=("$build/rda" statement "$worst/work/P12A99.RDA" --format "$format")
  pair "statement $format, worst" "$cells/work" "$records" "PV120"
done
