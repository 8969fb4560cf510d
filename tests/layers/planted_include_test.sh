#!/usr/bin/env bash
# The layer check must catch an upward include: plant one in a copy of the
# sources and expect the check to fail and name it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$here/../../src" "$copy/src"
"$here/layers_test.sh" "$copy" >/dev/null
echo '#include "frontend/program.h"' >> "$copy/src/play/turn.cpp"
if output=$("$here/layers_test.sh" "$copy"); then
  echo "the check passed an include of frontend/program.h from play/turn.cpp"
  exit 1
fi
grep -q 'play/turn.cpp includes frontend/program.h' <<<"$output" || { echo "$output"; exit 1; }
echo "layers: a planted upward include is caught"
