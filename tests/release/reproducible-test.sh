#!/usr/bin/env bash
# The same commit gives the same PE32 setup.exe: a second build of it from a copy of the sources, in other
# folders and at another time, must equal build/win32/setup.exe byte for byte (no link time, no paths).
set -uo pipefail
# shellcheck source=tests/release/support.sh
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"

[[ -f $BUILD/win32/setup.exe ]] || { fail "build/win32/setup.exe is not built (scripts/build win32)"; finish; }
# The working tree as it is (committed or not), without the builds: what build/win32 was built from.
mkdir -p "$WORK/elsewhere/sources"
tar -C "$ROOT" --exclude=./build --exclude=./.git -cf - . | tar -C "$WORK/elsewhere/sources" -xf - ||
  { fail "cannot copy the sources"; finish; }
src=$WORK/elsewhere/sources
# The generator and options scripts/build gave the win32 tree; another epoch, so nothing may depend on it.
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$BUILD/win32/CMakeCache.txt")
if ! SOURCE_DATE_EPOCH=86400 cmake -S "$src" -B "$WORK/b" -G "${generator:-Unix Makefiles}" \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw32.cmake" -DTARNWICK_WERROR=ON >"$WORK/configure.log" 2>&1; then
  cat "$WORK/configure.log" >&2
  fail "configure failed"
  finish
fi
if ! SOURCE_DATE_EPOCH=86400 cmake --build "$WORK/b" --target setup -j2 >"$WORK/build.log" 2>&1; then
  cat "$WORK/build.log" >&2
  fail "build failed"
  finish
fi
if ! cmp "$BUILD/win32/setup.exe" "$WORK/b/setup.exe"; then
  fail "the second build differs; the first differing bytes:"
  cmp -l "$BUILD/win32/setup.exe" "$WORK/b/setup.exe" | head -5 >&2
fi
# The paths of either machine are nowhere in the file.
for path in "$ROOT" "$WORK"; do
  check_not "setup.exe names the folder $path" grep -qaF "$path" "$WORK/b/setup.exe"
done
finish
