#!/usr/bin/env bash
# The committed pictures, glyphs and icon are what makeart.py draws: regenerates them into a scratch folder
# and compares every file byte for byte, so that a change to the script without its art (or the reverse)
# fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$here/makeart.py" --out "$scratch"
status=0
for made in "$scratch"/*; do
  name=$(basename "$made")
  if ! cmp -s "$made" "$here/$name"; then
    echo "resources/$name differs from what makeart.py draws: run python3 resources/makeart.py and commit both"
    status=1
  fi
done
[[ $status -ne 0 ]] || echo "all $(ls "$scratch" | wc -l) pictures are what makeart.py draws"
exit $status
