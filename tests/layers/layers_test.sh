#!/usr/bin/env bash
# The layers of the program, lowest first. A file may include headers of its
# own folder and of the folders before it in this list, never of one after it.
# The hosts (host/...) may use every game layer; no host includes another host
# but for the pairs in `builds_on` (the page runs scripted games on the headless
# host), and only host/main.cpp, which picks one, includes them all.
# Usage: layers_test.sh [SOURCE_DIR]   (default: the checkout this script is in)
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../.." && pwd)}/src
layers=(console text scores play frontend checker host/common)
hosts=(host/headless host/null host/sdl host/terminal host/web)
builds_on=(host/web:host/headless)

rank_of() {
  local i
  for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }; done
  for i in "${hosts[@]}"; do [[ $i == "$1" ]] && { echo "${#layers[@]}"; return; }; done
  echo -1
}

folder_of() {  # the layer a path inside src/ belongs to
  case $1 in
    host/main.cpp) echo host/main ;;
    host/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "$1" | cut -d/ -f1 ;;
  esac
}

faults=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  from=$(folder_of "$rel")
  [[ $from == host/main ]] && continue
  from_rank=$(rank_of "$from")
  if [[ $from_rank -lt 0 ]]; then
    echo "$rel: the folder '$from' is not in the list of layers"; faults=$((faults + 1)); continue
  fi
  while IFS= read -r header; do
    [[ $header == */* ]] || continue  # a generated or system header
    to=$(folder_of "$header")
    [[ -e $src/$header ]] || continue
    [[ $to == "$from" ]] && continue
    [[ " ${builds_on[*]} " == *" $from:$to "* ]] && continue
    to_rank=$(rank_of "$to")
    if [[ $to_rank -lt 0 || $to_rank -ge $from_rank ]]; then
      echo "$rel includes $header: '$to' is not below '$from'"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)

if [[ $faults -gt 0 ]]; then
  echo "$faults include(s) against the layers"
  exit 1
fi
echo "layers: every include points down"
