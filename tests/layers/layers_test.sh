#!/usr/bin/env bash
# The layers of the program, lowest first. A file may include headers of its
# own folder and of the folders before it in this list, never of one after it,
# and a library may link only libraries of its own folder and of the folders
# before it. The hosts (host/...) may use every game layer; no host includes or
# links another host but for the pairs in `builds_on` (the page runs scripted
# games on the headless host), and only host/main.cpp and the program, which
# pick one, use them all.
#
# An include names a project header when it is found beside the including file
# (a relative include, `../frontend/program.h` too) or under src/ (in quotes or in
# angle brackets); a header reached outside src/ is a fault. The link graph is
# the one CMake itself builds: the project is configured into a scratch folder
# and its `--graphviz` output read, so a `target_link_libraries` anywhere counts.
# Usage: layers_test.sh [PROJECT_DIR]   (default: the checkout this script is in)
set -euo pipefail
project=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
project=$(cd "$project" && pwd)
src=$project/src
layers=(console text scores play frontend checker editor host/common/program host/common/system host/common/levels host/common/screen host/common/sound host/common/pacing host/common/script host/common/driver)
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
    host/common/*) echo "$1" | cut -d/ -f1-3 ;;
    host/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "$1" | cut -d/ -f1 ;;
  esac
}

# Whether a use of folder `to` from folder `from` points down; prints the fault if not.
points_down() {
  local from=$1 to=$2 from_rank to_rank
  [[ $to == "$from" ]] && return 0
  [[ " ${builds_on[*]} " == *" $from:$to "* ]] && return 0
  from_rank=$(rank_of "$from")
  to_rank=$(rank_of "$to")
  [[ $to_rank -ge 0 && $to_rank -lt $from_rank ]]
}

faults=0
fault() { echo "$1"; faults=$((faults + 1)); }

# The includes.
while IFS= read -r file; do
  rel=${file#"$src"/}
  from=$(folder_of "$rel")
  [[ $from == host/main ]] && continue
  if [[ $(rank_of "$from") -lt 0 ]]; then
    fault "$rel: the folder '$from' is not in the list of layers"; continue
  fi
  dir=$(dirname "$file")
  while IFS=$'\t' read -r form name; do
    header=
    if [[ $form == '"' && -e $dir/$name ]]; then
      header=$(realpath -m "$dir/$name")
    elif [[ -e $src/$name ]]; then
      header=$(realpath -m "$src/$name")
    fi
    [[ -n $header ]] || continue  # a system or generated header
    if [[ $header != "$src"/* ]]; then
      fault "$rel includes $name: it is outside src/"; continue
    fi
    header=${header#"$src"/}
    to=$(folder_of "$header")
    points_down "$from" "$to" || fault "$rel includes $header: '$to' is not below '$from'"
  done < <(sed -n -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/"\t\1/p' \
                  -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/<\t\1/p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)

# The libraries: vormlin_NAME is the folder NAME with its first `_` read as `/`
# where that folder exists (vormlin_host_common is host/common); the window module
# is host/sdl's; the program and the tools stand above every layer.
folder_of_library() {
  local name=${1#vormlin_}
  [[ $1 == vormlin_* ]] || return 0
  [[ $name == window ]] && { echo host/sdl; return; }
  # vormlin_host_common is every room: it stands where the highest does.
  [[ $name == host_common ]] && { echo host/common/driver; return; }
  if [[ -d $src/$name ]]; then echo "$name"; return; fi
  if [[ -d $src/${name//_//} ]]; then folder_of "${name//_//}/"; return; fi
  if [[ $name == *_* && -d $src/${name/_//} ]]; then folder_of "${name/_//}/"; return; fi
  echo "?$name"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! cmake -S "$project" -B "$scratch" -DVORMLIN_BUILD_TESTS=OFF --graphviz="$scratch/links.dot" \
     >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log"
  echo "layers: the project does not configure, so its links cannot be read"
  exit 1
fi
links=0
while read -r user used; do
  from=$(folder_of_library "$user")
  to=$(folder_of_library "$used")
  [[ -n $from && -n $to ]] || continue  # the program, a tool or a system library
  links=$((links + 1))
  for end in "$user:$from" "$used:$to"; do
    if [[ ${end#*:} == \?* || $(rank_of "${end#*:}") -lt 0 ]]; then
      fault "the library ${end%%:*} is not in a folder of the list of layers"; continue 2
    fi
  done
  points_down "$from" "$to" || fault "$user links $used: '$to' is not below '$from'"
done < <(sed -n 's|^ *"node[0-9]*" -> "node[0-9]*".*// \([^ ]*\) -> \([^ ]*\)$|\1 \2|p' "$scratch/links.dot")
if [[ $links -eq 0 ]]; then
  fault "no link between the project's libraries was read from CMake's graph"
fi

if [[ $faults -gt 0 ]]; then
  echo "$faults use(s) against the layers"
  exit 1
fi
echo "layers: every include and every link points down"
