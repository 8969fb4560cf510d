#!/usr/bin/env bash
# The layer check must catch every form of an upward use: plant each in a copy of
# the project and expect the check to fail and name it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../.." && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
tar -C "$project" --exclude='./build*' --exclude=./.git --exclude=node_modules -cf - . |
  tar -C "$copy" -xf -
"$here/layers_test.sh" "$copy" >/dev/null

# Each row: the file, the line planted at its end, and what the check must say.
plants=(
  'src/play/turn.cpp|#include "frontend/program.h"|play/turn.cpp includes frontend/program.h'
  'src/play/turn.cpp|#include "../frontend/program.h"|play/turn.cpp includes frontend/program.h'
  'src/play/turn.cpp|#include <host/terminal/terminal_host.h>|play/turn.cpp includes host/terminal/terminal_host.h'
  'src/host/terminal/terminal_host.cpp|#include "../sdl/sdl_host.h"|host/terminal/terminal_host.cpp includes host/sdl/sdl_host.h'
  'src/play/turn.cpp|#include "../../tests/support/test_host.h"|play/turn.cpp includes ../../tests/support/test_host.h: it is outside src/'
  'src/CMakeLists.txt|target_link_libraries(vormlin_scores PRIVATE vormlin_play)|vormlin_scores links vormlin_play'
  'src/CMakeLists.txt|target_link_libraries(vormlin_host_headless PUBLIC vormlin_host_terminal)|vormlin_host_headless links vormlin_host_terminal'
)
for plant in "${plants[@]}"; do
  IFS='|' read -r file line expected <<<"$plant"
  cp "$copy/$file" "$copy/$file.kept"
  echo "$line" >>"$copy/$file"
  if output=$("$here/layers_test.sh" "$copy"); then
    echo "the check passed '$line' in $file"
    exit 1
  fi
  grep -qF "$expected" <<<"$output" || { echo "planted '$line' in $file; the check said:"; echo "$output"; exit 1; }
  mv "$copy/$file.kept" "$copy/$file"
done
echo "layers: every planted upward include and link is caught"
