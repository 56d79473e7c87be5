#!/usr/bin/env bash
# The programs as processes against each other and against the machine, on
# the sample month of examples/:
#
#   kill    every run is killed at every file operation it makes (strace
#           delivers SIGKILL at the N-th call of one system call), each time
#           over the outputs of a good run; the next run must succeed with
#           the good outputs, and no input may change
#   twice   two runs that write the same file, started together at several
#           offsets in both orders: both succeed and the file is whole and
#           the second run's
#   held    an input held by another process: the run waits and goes on
#           when it is let go; with PV_WAIT it gives up with a message
#
#   bash testing/runs_test.sh BUILD [kill|twice|held]...
#
# BUILD holds PV120, PV150 and rda. Without strace (or flock) the parts that
# need it are skipped with a message.
set -euo pipefail
# The C locale: the programs' messages are the bytes they have always been.
export LC_ALL=C

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:?usage: runs_test.sh BUILD [kill|twice|held]...}" && pwd)
shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(kill twice held)
rda=$build/rda
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A fresh tree of the sample month in $1: RDF/, the structures, data/.
make_tree() {
  local t=$1
  mkdir -p "$t/RDF" "$t/data"
  cp "$here"/examples/RDF/*.RDF "$t/RDF/"
  (cd "$t" &&
    "$rda" load --plain RDF/STRUK21.RDF STR21.RDA <"$here/examples/data/STR21.csv" &&
    "$rda" load --plain RDF/STRUK08.RDF STRUK08.RDA <"$here/examples/data/STRUK08.csv" &&
    "$rda" load --plain RDF/STR0816.RDF STR0816.RDA <"$here/examples/data/STR0816.csv" &&
    "$rda" load --plain RDF/OBRATY.RDF data/OBRATY.RDA <"$here/examples/data/OBRATY.csv" &&
    "$rda" load --plain RDF/PV150.RDF data/P150.RDA <"$here/examples/data/P150.csv") >/dev/null
}

# The records of a data file as CSV (the header's creation time left out).
records() { "$rda" dump "$1" --format csv; }

# Fingerprint of the files named in $2.. of tree $1: their records, or
# "absent".
fingerprint() {
  local t=$1
  shift
  local f
  for f in "$@"; do
    echo "== $f"
    if [ -e "$t/$f" ]; then records "$t/$f" 2>&1 || echo "unreadable"; else echo "absent"; fi
  done
}

# The programs: name, working directory (under the tree), command, outputs.
declare -a names=(pv120 pv120-regroup pv150)
declare -A cmd=(
  [pv120]="$build/PV120 03 ../RDF/ OBRATY.RDA 0"
  [pv120-regroup]="$build/PV120 03 ../RDF/ OBRATY.RDA 3 '' 4"
  [pv150]="$build/PV150 03 ../RDF/ ./"
)
declare -A outputs=(
  [pv120]="data/P12A03.RDA data/P12B03.RDA data/P12C03.RDA"
  [pv120-regroup]="data/P12C03.RDA"
  [pv150]="data/P15003.RDA data/P150MD.RDA"
)
inputs="STR21.RDA STRUK08.RDA data/OBRATY.RDA data/P150.RDA RDF/OBRATY.RDF RDF/PV120.RDF RDF/PV150.RDF RDF/STRUK21.RDF RDF/STRUK08.RDF"

# --- kill ---------------------------------------------------------------------

kill_part() {
  if ! command -v strace >/dev/null; then
    echo "runs_test: strace is not installed: the kill part is skipped (apt-get install strace)"
    return
  fi
  if ! strace -f -qq -o /dev/null true 2>/dev/null; then
    echo "runs_test: strace cannot trace here (ptrace refused): the kill part is skipped"
    return
  fi
  local t=$tmp/kill
  make_tree "$t"
  local inputs_before
  inputs_before=$(cd "$t" && sha256sum $inputs)
  local name
  for name in "${names[@]}"; do
    local outs=${outputs[$name]}
    (cd "$t/data" && eval "${cmd[$name]}" </dev/null) || fail "$name: the good run failed"
    local good
    good=$(fingerprint "$t" $outs)
    local points=0 syscall n
    for syscall in openat read pread64 pwrite64 write ftruncate fstat newfstatat lseek close flock fcntl getdents64 unlink rename; do
      for ((n = 1; n < 10000; n++)); do
        local rc=0
        (cd "$t/data" && eval "strace -f -qq -o /dev/null -e trace=$syscall \
            -e inject=$syscall:signal=KILL:when=$n ${cmd[$name]}" </dev/null >/dev/null 2>&1) || rc=$?
        # A run that no longer reaches the n-th call ends by itself.
        [ $rc -eq 137 ] || break
        points=$((points + 1))
        local out
        rc=0
        out=$(cd "$t/data" && eval "${cmd[$name]}" </dev/null 2>&1) || rc=$?
        if [ $rc -ne 0 ]; then
          fail "$name killed at $syscall #$n: the next run failed ($rc): $out"
        elif [ "$(fingerprint "$t" $outs)" != "$good" ]; then
          fail "$name killed at $syscall #$n: the next run left other outputs"
        fi
      done
    done
    [ $points -gt 0 ] || fail "$name: strace killed no run"
    echo "runs_test: $name killed at $points file operations; every next run succeeded"
  done
  [ "$(cd "$t" && sha256sum $inputs)" = "$inputs_before" ] || fail "an input changed"
}

# --- twice --------------------------------------------------------------------

twice_part() {
  local t=$tmp/twice
  make_tree "$t"
  # A bigger turnover file, so that the runs take long enough to overlap:
  # the sample's accounts repeated.
  awk 'NR == 1 { print; next } { line[++n] = $0 }
       END { for (i = 0; i < 2000; i++) for (k = 1; k <= n; k++) print line[k] }' \
    "$here/examples/data/OBRATY.csv" >"$tmp/big.csv"
  (cd "$t" && "$rda" load --plain RDF/OBRATY.RDF data/OBRATY.RDA <"$tmp/big.csv" >/dev/null)
  local -A alone
  local name
  for name in pv120 pv120-regroup; do
    (cd "$t/data" && eval "${cmd[$name]}" </dev/null) || fail "$name alone failed"
    alone[$name]=$(fingerprint "$t" data/P12C03.RDA)
  done
  [ "${alone[pv120]}" != "${alone[pv120-regroup]}" ] || fail "the two runs would write the same"
  local first second delay
  for first in pv120 pv120-regroup; do
    second=pv120-regroup
    [ $first = pv120 ] || second=pv120
    for delay in 0 0.002 0.005 0.01 0.02 0.05; do
      local codes
      codes=$(cd "$t/data" && eval "${cmd[$first]} </dev/null & p=\$!; sleep $delay; \
          ${cmd[$second]} </dev/null; r=\$?; wait \$p; echo \$? \$r")
      [ "$codes" = "0 0" ] || fail "$first then $second after ${delay}s: exit codes $codes"
      "$rda" check "$t/data/P12C03.RDA" >/dev/null 2>&1 ||
        fail "$first then $second after ${delay}s: P12C03.RDA is not whole"
      local got
      got=$(fingerprint "$t" data/P12C03.RDA)
      [ "$got" = "${alone[pv120]}" ] || [ "$got" = "${alone[pv120-regroup]}" ] ||
        fail "$first then $second after ${delay}s: P12C03.RDA mixes both runs"
    done
  done
  echo "runs_test: two runs at once on one statement file: never mixed"
}

# --- held ---------------------------------------------------------------------

held_part() {
  if ! command -v flock >/dev/null; then
    echo "runs_test: flock is not installed: the held part is skipped (apt-get install util-linux)"
    return
  fi
  local t=$tmp/held
  make_tree "$t"
  local rc=0 out
  # Held for 3 seconds: the run waits, says so after 2, then goes on.
  flock -x "$t/data/OBRATY.RDA" sleep 3 &
  local holder=$!
  sleep 0.2
  out=$(cd "$t/data" && PV_CONSOLE=utf-8 "$build/PV120" 03 ../RDF/ OBRATY.RDA 0 </dev/null 2>&1) || rc=$?
  wait $holder || true
  [ $rc -eq 0 ] || fail "held input: the run failed ($rc): $out"
  case $out in *OBRATY.RDA*) ;; *) fail "held input: no word while waiting: '$out'" ;; esac
  # Held for longer than PV_WAIT allows.
  flock -x "$t/data/OBRATY.RDA" sleep 4 &
  holder=$!
  sleep 0.2
  rc=0
  out=$(cd "$t/data" && PV_WAIT=1 PV_CONSOLE=bytes "$build/PV120" 03 ../RDF/ OBRATY.RDA 0 </dev/null 2>/dev/null) || rc=$?
  kill $holder 2>/dev/null || true
  wait $holder 2>/dev/null || true
  [ $rc -eq 1 ] || fail "held input with PV_WAIT=1: exit code $rc"
  case $out in "Chyba: OBRATY.RDA: "*) ;; *) fail "held input with PV_WAIT=1: '$out'" ;; esac
  echo "runs_test: a held input is waited for, and PV_WAIT ends the wait"
}

for part in "${parts[@]}"; do
  case $part in
    kill) kill_part ;;
    twice) twice_part ;;
    held) held_part ;;
    *) echo "runs_test: unknown part $part" >&2; exit 2 ;;
  esac
done
if [ $failures -gt 0 ]; then
  echo "runs_test: $failures failure(s)" >&2
  exit 1
fi
