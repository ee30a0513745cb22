#!/usr/bin/env bash
# Proves the import check can fail: a program importing VERSION.dll (not a KnownDLL) must be refused by name.
set -uo pipefail
out=$("$(dirname "$0")/check-imports.sh" "$1" 2>&1)
rc=$?
echo "$out"
if [[ $rc -eq 0 ]]; then
  echo "check-imports.sh accepted $1, which imports VERSION.dll"
  exit 1
fi
grep -q 'refused: VERSION.dll' <<<"$out" || { echo "the failure does not name VERSION.dll"; exit 1; }
