#!/usr/bin/env bash
# scripts/release end to end on the demo's payload: the folder, its checksums, the zip and its sameness from
# run to run, SHA256SUMS, and winget manifests that winget's own schemas accept.
# shellcheck disable=SC2016  # the bash -c scripts below take their arguments as $1, $2
set -uo pipefail
# shellcheck source=tests/release/support.sh
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"

make_payload "$WORK/payload"
release "$WORK/a" "$WORK/payload" || { fail "scripts/release failed"; finish; }

# The version comes from setup.exe's version resource, whose numbers and text must agree (1,6,0,0 is 1.06).
text=$("$PYTHON" "$RELEASE_PY" version "$BUILD/win32/setup.exe")
numbers=$("$PYTHON" "$RELEASE_PY" version --numbers "$BUILD/win32/setup.exe")
check "version text '$text' and numbers '$numbers' differ" \
  "$PYTHON" -c 'import sys; t, n = sys.argv[1:]; a = [int(x) for x in t.split(".")]; b = [int(x) for x in n.split(".")];
sys.exit(a + [0] * (4 - len(a)) != b)' "$text" "$numbers"
dist=$WORK/a/Tarnwick-$text
zip=$WORK/a/Tarnwick-$text.zip
[[ -d $dist && -f $zip ]] || { fail "no $dist or $zip: $(ls "$WORK/a")"; finish; }

# The folder: the built installer (not the payload's), the payload, a fresh manifest and checksums.
check "setup.exe is not the built PE32 file" cmp -s "$BUILD/win32/setup.exe" "$dist/setup.exe"
check "the payload's files are not all there" diff -r -x setup.exe -x setup.ini -x setup.sha256 "$WORK/payload" "$dist"
check "setupini check --strict does not pass the folder" "$BUILD/native/setupini" check "$dist" --strict >/dev/null
check "setup.ini does not keep tarnwick.cfg on Update" grep -q $'^0 tarnwick.cfg\r$' "$dist/setup.ini"
check "setup.ini does not keep data\\hosts.txt on Update" grep -q $'^0 data\\\\hosts.txt\r$' "$dist/setup.ini"
check "sha256sum -c setup.sha256 fails in the folder" \
  bash -c 'cd "$1" && sha256sum -c --strict --quiet setup.sha256' _ "$dist"
listed=$(cut -c67- "$dist/setup.sha256" | tr '\n' ' ')
check "setup.sha256 lists '$listed'" \
  test "$listed" = "data/hosts.txt doc/English/index.htm doc/Russian/index.htm readme.txt tarnwick.cfg tarnwick.exe "
check "SHA256SUMS does not verify the zip and setup.exe" \
  bash -c 'cd "$1" && sha256sum -c --strict --quiet SHA256SUMS && [[ $(wc -l <SHA256SUMS) -eq 2 ]]' _ "$WORK/a"

# The zip holds exactly the folder, sorted, every entry with the commit's time (in a zip's two-second steps).
check "the zip differs from the folder or is not in a fixed order and time" "$PYTHON" - "$zip" "$dist" \
  "${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct)}" <<'PY'
import os, sys, time, zipfile
zip_path, dist, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
with zipfile.ZipFile(zip_path) as z:
    infos = z.infolist()
    names = [i.filename for i in infos]
    bad = []
    if names != sorted(names): bad.append("not sorted: %s" % names)
    want = time.gmtime(epoch - epoch % 2)[:6]  # a zip keeps even seconds
    bad += ["%s dated %s, not %s" % (i.filename, i.date_time, want) for i in infos if i.date_time != want]
    files = {n for n in names if not n.endswith("/")}
    on_disk = {os.path.relpath(os.path.join(r, f), dist).replace(os.sep, "/") for r, _, fs in os.walk(dist) for f in fs}
    if files != on_disk: bad.append("zip %s, folder %s" % (sorted(files), sorted(on_disk)))
    for n in files & on_disk:
        if z.read(n) != open(os.path.join(dist, n), "rb").read(): bad.append(n + " differs")
for b in bad: print(b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY

# Run again from the same commit, with the payload touched and copied afresh: the same zip, byte for byte.
cp -R "$WORK/payload" "$WORK/payload2"
touch -d '2001-02-03 04:05:06' "$WORK/payload2/tarnwick.exe" "$WORK/payload2/doc/English/index.htm"
chmod 600 "$WORK/payload2/readme.txt"
release "$WORK/b" "$WORK/payload2" || fail "the second scripts/release failed"
check "a second release of the same commit gives another zip" cmp "$zip" "$WORK/b/Tarnwick-$text.zip"

# winget: the three files, valid under winget's schemas, describing this zip.
winget=$WORK/a/winget
check "winget's schemas reject the manifests" "$PYTHON" "$RELEASE_PY" validate "$winget" >/dev/null
check "the installer manifest does not describe the zip" "$PYTHON" - "$winget" "$zip" "$text" <<'PY'
import hashlib, sys, yaml
winget, zip_path, version = sys.argv[1:]
load = lambda name: yaml.safe_load(open("%s/%s" % (winget, name)))
inst = load("Velmor.Tarnwick.installer.yaml")
ver = load("Velmor.Tarnwick.yaml")
loc = load("Velmor.Tarnwick.locale.en-US.yaml")
sha = hashlib.sha256(open(zip_path, "rb").read()).hexdigest()
want = {
    "InstallerType": "zip", "NestedInstallerType": "exe", "Scope": "machine",
    "NestedInstallerFiles": [{"RelativeFilePath": "setup.exe"}],
    "InstallerSwitches": {"Silent": "/VERYSILENT /ALLUSERS", "SilentWithProgress": "/SILENT /ALLUSERS",
                          "InstallLocation": '/DIR="<INSTALLPATH>"', "Log": '/LOG="<LOGPATH>"', "Upgrade": "/UPDATE"},
    "ExpectedReturnCodes": [{"InstallerReturnCode": 1618, "ReturnResponse": "installInProgress"},
                            {"InstallerReturnCode": 3010, "ReturnResponse": "rebootRequiredToFinish"},
                            {"InstallerReturnCode": 1602, "ReturnResponse": "cancelledByUser"},
                            {"InstallerReturnCode": 87, "ReturnResponse": "invalidParameter"}],
    "ManifestVersion": "1.10.0",
}
bad = ["%s: %r, not %r" % (k, inst.get(k), v) for k, v in want.items() if inst.get(k) != v]
installer = inst["Installers"][0]
if installer["InstallerSha256"].lower() != sha: bad.append("InstallerSha256 %s, zip %s" % (installer["InstallerSha256"], sha))
if "replace-with-the-download-url" not in installer["InstallerUrl"]: bad.append("no placeholder URL: " + installer["InstallerUrl"])
for doc in (inst, ver, loc):
    if doc["PackageVersion"] != version or doc["PackageIdentifier"] != "Velmor.Tarnwick":
        bad.append("%s: %s %s" % (doc["ManifestType"], doc["PackageIdentifier"], doc["PackageVersion"]))
for b in bad: print(b, file=sys.stderr)
sys.exit(1 if bad else 0)
PY

# The schema check has teeth: an exe installer entry without its hash, a version that YAML reads as a number.
cp -R "$winget" "$WORK/broken"
sed -i '/InstallerSha256/d' "$WORK/broken/Velmor.Tarnwick.installer.yaml"
check_not "a manifest without InstallerSha256 passes the schema check" "$PYTHON" "$RELEASE_PY" validate "$WORK/broken" 2>/dev/null
cp -R "$winget" "$WORK/broken2"
sed -i 's/^PackageVersion: .*/PackageVersion: 1.06/' "$WORK/broken2/Velmor.Tarnwick.yaml"
check_not "a numeric PackageVersion passes the schema check" "$PYTHON" "$RELEASE_PY" validate "$WORK/broken2" 2>/dev/null

# --version and --url reach the names and the manifests.
release "$WORK/c" "$WORK/payload" --version 2.0.1-rc1 --url https://downloads.example.com/Tarnwick-2.0.1-rc1.zip ||
  fail "scripts/release --version --url failed"
check "--version does not name the zip" test -f "$WORK/c/Tarnwick-2.0.1-rc1.zip"
check "--url and --version do not reach the installer manifest" grep -q \
  '^PackageVersion: "2.0.1-rc1"' "$WORK/c/winget/Velmor.Tarnwick.installer.yaml"
check "--url does not reach the installer manifest" grep -q \
  'InstallerUrl: "https://downloads.example.com/Tarnwick-2.0.1-rc1.zip"' "$WORK/c/winget/Velmor.Tarnwick.installer.yaml"
check_not "a version with a slash is taken" "$ROOT/scripts/release" "$WORK/payload" --out "$WORK/d" --version 1/2 >/dev/null 2>&1
finish
