#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the C++ sources changed since the point where
# this branch left main (on main itself, or without a main branch: those of the last commit).
# TIDY_ALL=1 checks every source. Needs a configured build with compile_commands.json.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${JOBS:-4}
if [[ ${TIDY_ALL:-0} == 1 ]]; then
  files=$(git ls-files -- '*.cpp')
else
  base=""
  if git rev-parse -q --verify main >/dev/null && [[ $(git rev-parse main) != $(git rev-parse HEAD) ]]; then
    base=$(git merge-base HEAD main)
  elif git rev-parse -q --verify HEAD~1 >/dev/null; then
    base=HEAD~1
  fi
  if [[ -n $base ]]; then
    files=$(git diff --name-only --diff-filter=d "$base" -- '*.cpp')
  else
    files=$(git ls-files -- '*.cpp')
  fi
fi
# Only the files the build compiles (fuzz targets and benchmarks may not be configured).
checked=()
for f in $files; do
  grep -q "\"file\": \"[^\"]*/$f\"" "$build/compile_commands.json" && checked+=("$f")
done
[[ ${#checked[@]} -eq 0 ]] && { echo "tidy: nothing to check"; exit 0; }
echo "tidy: ${#checked[@]} files"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${checked[@]}" |
  xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
    --extra-arg=-Wno-unknown-warning-option >"$log" 2>&1 ||
  status=1
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$log" || true
exit $status
