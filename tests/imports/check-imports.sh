#!/usr/bin/env bash
# Fails when a program imports a DLL that Windows may load from the program's own folder.
#
#   check-imports.sh [--format pei-i386|pei-x86-64] FILE... [--format ...] FILE...
#
# The installer runs from a distribution folder (a download folder, a share) that may hold anything, and
# the loader searches the program's folder first for every DLL that is not a KnownDLL. Only DLLs the
# loader always takes from the system are allowed: the KnownDLLs plus comctl32 and ntdll (comctl32 is
# bound to the side-by-side assembly by the manifest). With --format, the following files must also have
# that PE format (catches a tree built with the wrong toolchain).
set -euo pipefail

declare -A allowed
for dll in advapi32 clbcatq combase comctl32 comdlg32 gdi32 gdiplus imagehlp imm32 kernel32 msctf msvcrt \
  ntdll ole32 oleaut32 psapi rpcrt4 sechost setupapi shell32 shlwapi user32 wldap32 ws2_32; do
  allowed[$dll.dll]=1
done

format='' failed=0 checked=0
while [[ $# -gt 0 ]]; do
  if [[ $1 == --format ]]; then
    format=$2
    shift 2
    continue
  fi
  file=$1
  shift
  checked=$((checked + 1))
  if [[ ! -f $file ]]; then
    echo "FAIL: $file does not exist (scripts/build builds build/win64 and build/win32)"
    failed=1
    continue
  fi
  actual=$(x86_64-w64-mingw32-objdump -f "$file" | sed -n 's/.*file format //p')
  if [[ -n $format && $actual != "$format" ]]; then
    echo "FAIL: $file has PE format '$actual', expected '$format'"
    failed=1
    continue
  fi
  objdump=x86_64-w64-mingw32-objdump
  if [[ $actual == pei-i386 ]] && command -v i686-w64-mingw32-objdump >/dev/null; then
    objdump=i686-w64-mingw32-objdump
  fi
  # "DLL Name:" lines cover the import table and the delay-load table alike.
  dlls=$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' | tr -d '\r')
  list=${dlls//$'\n'/ }
  if [[ -z $dlls ]]; then
    echo "FAIL: $file: objdump listed no imported DLL at all; cannot check it"
    failed=1
    continue
  fi
  refused=()
  while read -r dll; do
    lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
    [[ -n ${allowed[$lower]:-} ]] || refused+=("$dll")
  done <<<"$dlls"
  if [[ ${#refused[@]} -gt 0 ]]; then
    echo "FAIL: $file imports DLLs Windows may load from the program's folder" \
      "(refused: ${refused[*]}); all imports: $list"
    failed=1
  else
    echo "ok: $file ($actual) imports only $list"
  fi
done
[[ $checked -gt 0 ]] || { echo "FAIL: no file given"; exit 2; }
exit $failed
