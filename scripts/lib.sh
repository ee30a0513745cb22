# Shell functions shared by scripts/build, scripts/test and scripts/wine (sourced, not run).
# shellcheck shell=bash disable=SC2034

TW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TW_BUILD=$TW_ROOT/build

tw_say() { printf '[%s] %s\n' "${TW_TOOL:-tarnwick}" "$*" >&2; }
tw_die() { printf '[%s] error: %s\n' "${TW_TOOL:-tarnwick}" "$*" >&2; exit 1; }

# Seconds since the epoch with centiseconds, for the timings the scripts print.
tw_now() { date +%s.%N | cut -c1-13; }
tw_elapsed() { awk -v a="$1" -v b="$(tw_now)" 'BEGIN { printf "%.1f", b - a }'; }

# Takes an exclusive lock on fd 9 for the rest of the calling process. Other helpers share this tree:
# two builds or two Wine sessions at once would overwrite each other's objects or kill each other's
# wineserver. The fd is closed for every long-lived child we start (9>&-), so a leftover daemon cannot
# hold the lock after we exit.
tw_lock() {
  local file=$1 what=$2
  mkdir -p "$(dirname "$file")"
  exec 9>>"$file"
  if ! flock -n 9; then
    tw_say "waiting for another $what to finish (lock $file)"
    flock 9
  fi
}

# Prints the named Debian packages that are not installed, one a line.
tw_packages_missing() {
  local pkg missing=()
  for pkg in "$@"; do
    if [[ $(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null) != "install ok installed" ]]; then
      missing+=("$pkg")
    fi
  done
  printf '%s\n' "${missing[@]}"
}

tw_sudo() {
  if [[ $(id -u) -ne 0 ]]; then sudo "$@"; else "$@"; fi
}

# Lets dpkg install packages of another architecture (i386 for 32-bit Wine); the next install updates the
# package lists, which then include that architecture's.
tw_ensure_foreign_arch() {
  local arch=$1
  [[ $(dpkg --print-architecture) == "$arch" ]] && return 0
  dpkg --print-foreign-architectures | grep -qx "$arch" && return 0
  tw_say "adding the $arch architecture to dpkg"
  tw_sudo dpkg --add-architecture "$arch"
}

tw_ensure_packages() {
  local missing
  missing=$(tw_packages_missing "$@")
  [[ -z $missing ]] && return 0
  tw_say "installing missing packages: ${missing//$'\n'/ }"
  # Waits for another apt or dpkg run (an unattended upgrade, another helper) instead of failing at once.
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)
  tw_sudo "${apt[@]}" update -q
  # shellcheck disable=SC2086
  tw_sudo "${apt[@]}" install -y -q --no-install-recommends $missing
}
