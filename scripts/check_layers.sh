#!/usr/bin/env bash
# Fails when a lower layer reaches above itself: core, net, protocols, presentation and storage
# never include Qt, a higher layer (ui, apps, setup, desktop, lang, platform/qt, platform/posix)
# or a layer beside them that they do not build on, and include operating-system or library
# headers only at the seams listed in scripts/layer_seams.txt. And every library includes of
# another library only the headers that library lists in its public_headers.txt.
set -euo pipefail
# The tree to check: the one given, else the one holding this script.
cd "${1:-$(dirname "$0")/..}"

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

# Libraries: the program's folders that hold a public_headers.txt, deeper ones first, so that a
# file belongs to the innermost library around it (platform/qt/ is not part of platform/).
program=""
for folder in core net protocols presentation storage platform lang ui setup desktop apps; do
  [[ -d $folder ]] && program+=" $folder"
done
# shellcheck disable=SC2086  # the folder names are words
mapfile -t libraries < <(find $program -name public_headers.txt -printf '%h\n' | sort -r)

library_of() {  # path: sets owner to the library holding it, empty when none
  local lib
  owner=""
  for lib in "${libraries[@]}"; do
    [[ $1 == "$lib"/* ]] && { owner=$lib; return; }
  done
}

declare -A public=()
for lib in "${libraries[@]}"; do
  while IFS= read -r header || [[ -n $header ]]; do
    [[ -z $header || $header == \#* ]] && continue
    library_of "$header"
    if [[ ! -f $header || $owner != "$lib" ]]; then
      echo "$lib/public_headers.txt: $header is no header of $lib"
      status=1
    fi
    public[$header]=1
  done < "$lib/public_headers.txt"
done

# shellcheck disable=SC2086
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}; line=${rest%%:*}; include=${rest#*:}
  [[ $include =~ \"([^\"]+)\" ]] || continue
  header=${BASH_REMATCH[1]}
  [[ -n ${public[$header]:-} || $header != */* ]] && continue
  library_of "$file"; from=$owner
  library_of "$header"
  [[ -z $owner || $owner == "$from" ]] && continue
  echo "$file:$line: $header is not among the headers $owner lets others include" \
       "(add it to $owner/public_headers.txt if it is meant for them)"
  status=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' $program)

[[ $status -eq 0 ]] && echo "layers: every include in place"
exit $status
