#!/usr/bin/env bash
# Fails when a lower layer reaches above itself: core, net, protocols, presentation and storage
# never include Qt, a higher layer (ui, apps, setup, desktop, lang, platform/qt, platform/posix)
# or a layer beside them that they do not build on, and include operating-system or library
# headers only at the seams listed in scripts/layer_seams.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

# The program's own folders each layer may include.
declare -A allowed=(
  [core]="core platform"
  [net]="core net platform"
  [protocols]="core net protocols platform"
  [presentation]="core presentation platform"
  [storage]="core storage platform"
)

seam_allows() {  # file header
  local file=$1 header=$2 place rest h
  while read -r place rest; do
    [[ -z $place || $place == \#* ]] && continue
    if [[ $place == */ ]]; then [[ $file == "$place"* ]] || continue
    else [[ $file == "$place" ]] || continue; fi
    for h in $rest; do
      if [[ $h == *'*>' ]]; then [[ $header == "${h%\*>}"* ]] && return 0
      else [[ $header == "$h" ]] && return 0; fi
    done
  done < scripts/layer_seams.txt
  return 1
}

status=0
for layer in "${!allowed[@]}"; do
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}; line=${rest%%:*}; include=${rest#*:}
    header=$(sed -E 's/^#include[[:space:]]*//; s/[[:space:]].*$//' <<<"$include")
    why=""
    case $header in
      \"*\")
        own=${header#\"}; top=${own%%/*}
        [[ $own == platform/qt/* || $own == platform/posix/* ]] && top=platform-impl
        [[ " ${allowed[$layer]} " == *" $top "* ]] || why="a higher or unrelated layer"
        ;;
      \<Q*|\<qt*) why="Qt" ;;
      \<*.h\>|\<*/*\>) seam_allows "$file" "$header" || why="an OS or library header outside the seams" ;;
    esac
    if [[ -n $why ]]; then
      echo "$file:$line: $header is $why (layer $layer)"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' --include='*.h' --include='*.cpp' "$layer" \
             | sed -E 's/^([^:]*:[0-9]+:)[[:space:]]*#[[:space:]]*/\1#/')
done
[[ $status -eq 0 ]] && echo "layers: every include in place"
exit $status
