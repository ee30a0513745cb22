#!/usr/bin/env bash
# scripts/release on hostile payloads: the installer's own names in another case are replaced; a link, a
# pipe or a socket is refused by name before anything is written; a release that fails on the way leaves
# no partial folder or zip and the previous release as it was.
# shellcheck disable=SC2016  # the bash -c scripts below take their arguments as $1, $2
set -uo pipefail
# shellcheck source=tests/release/support.sh
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"

version=$("$PYTHON" "$RELEASE_PY" version "$BUILD/win32/setup.exe")
name=Tarnwick-$version

# What OUT holds (its top, names only), for comparing before and after.
listing() { (cd "$1" 2>/dev/null && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' ' '); }

# ---- The installer's names in another case: left out, the release's own in their place.
make_payload "$WORK/cased"
printf 'MZ a payload installer' >"$WORK/cased/SETUP.EXE"
printf '1\r\n1 readme.txt\r\n' >"$WORK/cased/Setup.Ini"
printf 'stale\n' >"$WORK/cased/SETUP.SHA256"
if release "$WORK/a" "$WORK/cased"; then
  dist=$WORK/a/$name
  top=$(cd "$dist" && ls -A | sort -f | tr '\n' ' ')
  check "the folder's top is '$top'" test "$top" = \
    "data doc readme.txt setup.exe setup.ini setup.sha256 tarnwick.cfg tarnwick.exe "
  check "setup.exe is not the built PE32 file" cmp -s "$BUILD/win32/setup.exe" "$dist/setup.exe"
  check "setup.ini names an installer of the payload's" bash -c '! grep -qiE "^[01D] setup\." "$1"' _ "$dist/setup.ini"
  check "the zip holds a name twice in another case, or the payload's installer" "$PYTHON" - "$WORK/a/$name.zip" <<'PY'
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
folded = [n.lower() for n in names]
bad = sorted({n for n in names if folded.count(n.lower()) > 1})
for n in ("SETUP.EXE", "Setup.Ini", "SETUP.SHA256"):
    if n in names: bad.append(n)
for b in bad: print("in the zip:", b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY
  check "the log does not say what was left out" grep -q 'left out of the payload: SETUP.EXE' "$WORK/a.log"
else
  fail "scripts/release failed on a payload with SETUP.EXE, Setup.Ini and SETUP.SHA256"
fi

# ---- Anything but a file or a folder: refused by name, nothing written (a pipe used to hang the release).
outside=$WORK/outside
mkdir -p "$outside/folder"
printf 'another program'"'"'s settings\r\n' >"$outside/secret.cfg"
kinds=(pipe "link to a file" "link to a folder" "dangling link" socket)
for kind in "${kinds[@]}"; do
  payload=$WORK/payload-${kind// /-}
  out=$WORK/out-${kind// /-}
  make_payload "$payload"
  entry=$payload/data/odd
  case $kind in
    pipe) mkfifo "$entry" ;;
    "link to a file") ln -s "$outside/secret.cfg" "$entry" ;;
    "link to a folder") ln -s "$outside/folder" "$entry" ;;
    "dangling link") ln -s "$outside/nothing" "$entry" ;;
    socket) "$PYTHON" -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$entry" ;;
  esac
  [[ -e $entry || -L $entry ]] || { fail "$kind: could not make $entry"; continue; }
  if timeout 120 "$ROOT/scripts/release" "$payload" --out "$out" >"$out.log" 2>&1; then
    fail "$kind: the release was made"
  else
    check "$kind: the refusal does not name data/odd: $(tail -3 "$out.log")" grep -q 'refused: data/odd is a ' "$out.log"
  fi
  check "$kind: something was written: $(listing "$out")" test -z "$(listing "$out")"
done

# ---- A release that fails on the way (setupini refuses a name) leaves the previous release as it was.
if [[ -d $WORK/a/$name ]]; then
  before=$(cd "$WORK/a" && find . -type f -exec sha256sum {} + | sort)
  make_payload "$WORK/unlistable"
  printf 'x' >"$WORK/unlistable/what?.txt"
  if release "$WORK/a" "$WORK/unlistable" 2>/dev/null; then
    fail "a payload with 'what?.txt' was released"
  fi
  after=$(cd "$WORK/a" && find . -type f -exec sha256sum {} + | sort)
  check "the failed release changed or left files in the previous one's place" test "$before" = "$after"
  check "the failed release left its work behind: $(listing "$WORK/a")" \
    test "$(listing "$WORK/a")" = "SHA256SUMS $name $name.zip winget "
fi
finish
