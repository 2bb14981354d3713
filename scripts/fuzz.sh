#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given number of seconds each.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name ($seconds s)"
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" \
      >"$build/fuzz/$name.log" 2>&1; then
    echo "!! $name found a failure; see $build/fuzz/$name.log"
    status=1
  fi
done
exit $status
