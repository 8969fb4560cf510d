#!/usr/bin/env bash
# docs/quirks.md and the code that keeps each quirk point at each other: every
# "Deliberate" or "Chosen" comment in src/ names an entry of the list as
# "(quirks: name)", every name it gives is the bold name of an entry, and every
# entry is named by at least one comment.
# Usage: quirks_test.sh [SOURCE_DIR]   (default: the checkout this script is in)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
list=$root/docs/quirks.md
faults=0

# The entries' names, in lower case, one a line.
names=$(sed -n 's/^- \*\*\([^*]*\)\.\*\*.*/\1/p' "$list" | tr '[:upper:]' '[:lower:]')
[[ -n $names ]] || { echo "docs/quirks.md: no entry with a bold name"; exit 1; }

while IFS= read -r hit; do
  echo "$hit"; echo "  (a kept quirk names its entry: Deliberate (quirks: name): ...)"
  faults=$((faults + 1))
done < <(grep -rnE '//.*\b(Deliberate|Chosen)\b' "$root/src" | grep -vE '(Deliberate|Chosen) \(quirks: ' |
         sed "s|^$root/||" || true)

named=$(grep -rhoE '\(quirks: [^)]*\)' "$root/src" | sed 's/^(quirks: //; s/)$//' |
        tr '[:upper:]' '[:lower:]' | sort -u)
while IFS= read -r name; do
  [[ -z $name ]] && continue
  if ! grep -qxF "$name" <<<"$names"; then
    echo "src/ names '$name', which is no entry of docs/quirks.md"
    faults=$((faults + 1))
  fi
done <<<"$named"
while IFS= read -r name; do
  if ! grep -qxF "$name" <<<"$named"; then
    echo "docs/quirks.md: no comment in src/ names '$name'"
    faults=$((faults + 1))
  fi
done <<<"$names"

if [[ $faults -gt 0 ]]; then
  echo "$faults fault(s) between docs/quirks.md and the code"
  exit 1
fi
echo "quirks: $(wc -l <<<"$names") entries, each named in the code"
