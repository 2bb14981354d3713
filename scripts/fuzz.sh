#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given number of seconds, all at once (at most
# FUZZ_JOBS at a time, default the number of processors). Each starts from its committed seed
# corpus fuzz/corpus/<target>/ and keeps what it finds in <build>/fuzz/corpus/<target>/; the XMPP
# targets get the XML dictionary. A summary line per target gives executions and coverage.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
here=$(cd "$(dirname "$0")/.." && pwd)

run_one() {
  local target=$1 name corpus seeds dict
  name=$(basename "$target")
  corpus="$build/fuzz/corpus/$name"
  seeds="$here/fuzz/corpus/$name"
  mkdir -p "$corpus"
  dict=()
  [[ $name == *xmpp* ]] && dict=(-dict="$here/fuzz/xmpp.dict")
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
      "${dict[@]}" "$corpus" "$seeds" >"$build/fuzz/$name.log" 2>&1; then
    local runs cov
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/$name.log" | grep -o '[0-9]*$' || true)
    cov=$(grep -o 'cov: [0-9]*' "$build/fuzz/$name.log" | tail -1 | grep -o '[0-9]*' || true)
    echo "ok $name: ${runs:-?} executions, coverage ${cov:-?} edges"
  else
    echo "!! $name found a failure; see $build/fuzz/$name.log"
    return 1
  fi
}
export -f run_one
export build seconds here

targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
