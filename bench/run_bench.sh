#!/usr/bin/env bash
# Runs the real PV150 and PV120 on synthetic months and prints a table:
# median wall time (process start included), records per second and peak
# resident memory, for 10 thousand, 100 thousand and 1 million input
# records with 500 and 5,000 ranges in the structure files.
#
#   bench/run_bench.sh BUILD_DIR [RUNS]
#
# The months are made once by BUILD_DIR/pv_bench_gen under
# BUILD_DIR/bench-data/ (again when the generator changes). Each program
# runs once untimed (so that its files are in the page cache), then RUNS
# times (5 by default) started straight from this shell, and once more
# under GNU time for its peak resident memory. PV120 runs with statement type 0: every account of
# the structure feeds three cells. BENCH_SIZES and BENCH_RANGES choose
# other numbers of records and ranges.
set -euo pipefail

build=$(cd "$1" && pwd)
runs=${2:-5}
data="$build/bench-data"
gen="$build/pv_bench_gen"
stamp=$(md5sum "$gen" | cut -d' ' -f1)
timer=/usr/bin/time
[ -x "$timer" ] || { echo "run_bench.sh: $timer (package time) is needed" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-6s %10s %7s %12s %14s %10s\n' program records ranges "median ms" "records/s" "peak MB"
for ranges in ${BENCH_RANGES:-500 5000}; do
  for records in ${BENCH_SIZES:-10000 100000 1000000}; do
    dir="$data/${records}_${ranges}"
    if [ "$(cat "$dir/.stamp" 2>/dev/null)" != "$stamp" ]; then
      rm -rf "$dir"
      "$gen" "$dir" "$records" "$ranges"
      echo "$stamp" > "$dir/.stamp"
    fi
    for prog in PV150 PV120; do
      if [ "$prog" = PV150 ]; then args=(07 ../DEF/ ""); else args=(07 ../DEF/ OBRATY.RDA 0); fi
      cd "$dir/work"
      "$build/$prog" "${args[@]}" </dev/null >/dev/null
      # The wall time of the program alone, started straight from this
      # shell; the peak memory from one more run under GNU time.
      walls=()
      for _ in $(seq "$runs"); do
        start=$EPOCHREALTIME
        "$build/$prog" "${args[@]}" </dev/null >/dev/null
        end=$EPOCHREALTIME
        walls+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')")
      done
      "$timer" -f %M -o "$dir/rss.txt" "$build/$prog" "${args[@]}" </dev/null >/dev/null
      peak=$(tail -1 "$dir/rss.txt")
      cd - >/dev/null
      wall=$(printf '%s\n' "${walls[@]}" | median)
      awk -v p="$prog" -v n="$records" -v r="$ranges" -v w="$wall" -v k="$peak" \
        'BEGIN { printf "%-6s %10d %7d %12.1f %14.0f %10.1f\n", p, n, r, w, n / (w / 1000), k / 1024 }'
    done
  done
done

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
