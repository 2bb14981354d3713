#!/usr/bin/env bash
# scripts/check_layers.sh on small trees: each case writes one include into a tree whose libraries
# list their public headers, and the check must pass it or name it.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
failures=0

# A tree with core, net, platform and platform/qt, ui and tests; each library lists one header.
make_tree() {
  local root=$1 lib
  mkdir -p "$root/scripts" "$root/protocols" "$root/presentation" "$root/storage" "$root/tests"
  : > "$root/scripts/layer_seams.txt"
  for lib in core net platform platform/qt ui; do
    mkdir -p "$root/$lib"
    printf '# listed\n%s/open.h\n' "$lib" > "$root/$lib/public_headers.txt"
    : > "$root/$lib/open.h"
    : > "$root/$lib/inner.h"
  done
}

# case: name, file, include, expected exit status, expected words of the report (empty: none)
run_case() {
  local name=$1 file=$2 include=$3 want_status=$4 want_words=$5 root out status=0
  root=$(mktemp -d)
  make_tree "$root"
  printf '#include "%s"\n' "$include" > "$root/$file"
  out=$(bash "$check" "$root" 2>&1) || status=$?
  rm -rf "$root"
  if [[ $status -ne $want_status || ( -n $want_words && $out != *"$want_words"* ) ]]; then
    echo "FAIL $name: status $status, report: $out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

run_case "a listed header of another library" ui/window.cpp net/open.h 0 ""
run_case "an unlisted header of another library" ui/window.cpp net/inner.h 1 \
  "ui/window.cpp:1: net/inner.h is not among the headers net lets others include"
run_case "a library's own unlisted header" net/socket.cpp net/inner.h 0 ""
run_case "a test including an unlisted header" tests/socket_test.cpp net/inner.h 0 ""
run_case "the outer library of a nested one" platform/files.cpp platform/qt/inner.h 1 \
  "platform/files.cpp:1: platform/qt/inner.h is not among the headers platform/qt lets"
run_case "the nested library of an outer one" platform/qt/box.cpp platform/inner.h 1 \
  "platform/inner.h is not among the headers platform lets"
run_case "a nested library's own header" platform/qt/box.cpp platform/qt/inner.h 0 ""

# A listed header that is not there.
root=$(mktemp -d)
make_tree "$root"
echo "core/gone.h" >> "$root/core/public_headers.txt"
status=0
out=$(bash "$check" "$root" 2>&1) || status=$?
rm -rf "$root"
if [[ $status -ne 1 || $out != *"core/public_headers.txt: core/gone.h is no header of core"* ]]; then
  echo "FAIL a listed header that is missing: status $status, report: $out"
  failures=$((failures + 1))
else
  echo "ok   a listed header that is missing"
fi

exit $((failures > 0))
