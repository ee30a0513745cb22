# What the release tests share: a temporary folder, failure reports and the demo-shaped payload (sourced).
# shellcheck shell=bash disable=SC2034  # BUILD and others are read by the tests that source this

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$ROOT/build
PYTHON=/usr/bin/python3
RELEASE_PY=$ROOT/tools/release/release.py
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-release-test.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {  # check "what" command...: the command must succeed
  local what=$1
  shift
  "$@" || fail "$what"
}
check_not() {  # the command must fail
  local what=$1
  shift
  if "$@"; then fail "$what"; fi
}
finish() {
  if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# The demo's distribution (scripts/demo), with a stale installer, manifest and checksum file that the
# release must replace with its own.
make_payload() {
  local dir=$1
  mkdir -p "$dir/doc/English" "$dir/doc/Russian" "$dir/data"
  printf 'MZ stand-in for the Tarnwick program\r\n' >"$dir/tarnwick.exe"
  printf '<html><body><h1>Tarnwick 1.06</h1></body></html>\r\n' >"$dir/doc/English/index.htm"
  printf '<html><body><p>Справка демонстрационной версии.</p></body></html>\r\n' >"$dir/doc/Russian/index.htm"
  printf 'ping.interval=5\r\ntrace.maxhops=30\r\n' >"$dir/tarnwick.cfg"
  printf '# hosts watched by Ping Monitor\r\n127.0.0.1 localhost\r\n' >"$dir/data/hosts.txt"
  printf 'Tarnwick 1.06 demo distribution.\r\n' >"$dir/readme.txt"
  printf 'MZ old installer' >"$dir/setup.exe"
  printf '1\r\n1 readme.txt\r\n' >"$dir/setup.ini"
  printf 'stale\n' >"$dir/setup.sha256"
}

release() {  # release OUTDIR PAYLOAD [options]: scripts/release, its output kept in OUTDIR.log
  local out=$1 payload=$2
  shift 2
  "$ROOT/scripts/release" "$payload" --out "$out" --keep tarnwick.cfg --keep 'data\*' "$@" >"$out.log" 2>&1 || {
    cat "$out.log" >&2
    return 1
  }
}
