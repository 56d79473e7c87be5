#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, starting from its seed corpus
# and its kept crash inputs; fails on the first finding. Every target runs
# its code in memory (testing/mem_env.h) on inputs of a few kilobytes, so
# memory is a finding well below what a machine has: more than 1 GB in all
# (the sanitizers and the corpus take some 400 MB), or one allocation above
# 256 MB.
#
#   fuzz/smoke.sh BUILD_DIR [SECONDS_PER_TARGET] [TARGET...]
#
# A finding leaves the crashing input in BUILD_DIR/fuzz-findings/<target>/;
# keep it under fuzz/regressions/<target>/ once the fault is fixed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: smoke.sh BUILD_DIR [SECONDS] [TARGET...]}"
seconds="${2:-60}"
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(rdf new directory index index_upkeep codec csv_load rda_check captions
                                    text_decode structure report layout)

failed=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$t"
  work="$build/fuzz-work/$t"
  findings="$build/fuzz-findings/$t"
  mkdir -p "$work" "$findings" "$here/regressions/$t"
  dict=()
  [ -f "$here/dict/$t.dict" ] && dict=(-dict="$here/dict/$t.dict")
  echo "== fuzz_$t for ${seconds}s"
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 \
       -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" \
       "$work" "$here/corpus/$t" "$here/regressions/$t" \
       >"$build/fuzz-$t.log" 2>&1; then
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)" "$build/fuzz-$t.log" | tr '\n' ' '
    echo
  else
    failed=$((failed + 1))
    echo "fuzz_$t: FINDING (log $build/fuzz-$t.log, input in $findings/)"
    grep -E "ERROR|SUMMARY|==[0-9]+==" "$build/fuzz-$t.log" | head -20
  fi
done
total=${#targets[@]}
echo "fuzz-smoke: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
