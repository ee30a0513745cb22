#!/usr/bin/python3
"""The parts of scripts/release that are easier in Python: the version from setup.exe, the zip, winget.

    release.py version EXE [--numbers]      the version resource's ProductVersion text (or its numbers)
    release.py zip DIR ZIP --epoch SECONDS   DIR's files in ZIP, in a fixed order with fixed times
    release.py winget OUTDIR --version V --sha256 HEX [--url URL]
                                             the three manifests of the winget package Velmor.Tarnwick
    release.py validate OUTDIR               checks them against winget's schemas (tools/release/schemas)

Run with Debian's python3 (python3-yaml and python3-jsonschema, which scripts/build installs).
"""

import argparse
import json
import os
import re
import stat
import struct
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMAS = os.path.join(HERE, "schemas", "winget-1.10.0")

PACKAGE = "Velmor.Tarnwick"
MANIFEST_VERSION = "1.10.0"
# winget downloads from InstallerUrl; without --url the manifest says plainly that one must be filled in
# (it still has the form of a URL, so that the schema check has something to check).
PLACEHOLDER_URL = "https://example.invalid/replace-with-the-download-url-of/Tarnwick-{version}.zip"
# The manifests' file names, by the schema each one follows.
MANIFESTS = {
    "version": PACKAGE + ".yaml",
    "installer": PACKAGE + ".installer.yaml",
    "defaultLocale": PACKAGE + ".locale.en-US.yaml",
}


def fail(text):
    print("release.py: error: " + text, file=sys.stderr)
    sys.exit(2)


# ---- The version resource ---------------------------------------------------------------------------------

FIXED_SIGNATURE = 0xFEEF04BD  # VS_FIXEDFILEINFO.dwSignature


def version_text(data, key="ProductVersion"):
    """A String value of the StringFileInfo block: WORD wLength, WORD wValueLength (in characters),
    WORD wType, the key in UTF-16 with its NUL, padding to a 32-bit boundary, then the value."""
    needle = (key + "\0").encode("utf-16-le")
    at = data.find(needle)
    if at < 6:
        return None
    _, value_chars, _ = struct.unpack_from("<HHH", data, at - 6)
    start = at + len(needle)
    start += (-start) % 4  # the resource data starts on a 32-bit boundary in the file, as the section does
    value = data[start:start + 2 * value_chars].decode("utf-16-le")
    return value.rstrip("\0")


def version_numbers(data):
    at = data.find(struct.pack("<I", FIXED_SIGNATURE))
    if at < 0:
        return None
    _, _, _, _, product_ms, product_ls = struct.unpack_from("<6I", data, at)
    return "%d.%d.%d.%d" % (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF)


def command_version(args):
    with open(args.exe, "rb") as f:
        data = f.read()
    found = version_numbers(data) if args.numbers else version_text(data)
    if not found:
        fail("%s has no version resource" % args.exe)
    print(found)


# ---- The zip ----------------------------------------------------------------------------------------------


def command_zip(args):
    """Every file and folder below DIR at the top of the zip, sorted by path, each with the same time (zip
    keeps local time without a zone: the epoch's UTC date and time, never earlier than 1980), the same
    attributes and the same compression, so the same folder gives the same bytes on any machine."""
    # A zip keeps its times in two-second steps: the odd second is dropped here, where it is meant, rather
    # than by the writer.
    epoch = max(args.epoch, 315532800)
    stamp = time.gmtime(epoch - epoch % 2)[:6]
    entries = []
    for root, dirs, files in os.walk(args.dir):
        for name in dirs + files:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, args.dir).replace(os.sep, "/")
            mode = os.lstat(path).st_mode
            if stat.S_ISLNK(mode):
                fail("%s is a link: a release holds files and folders only" % path)
            if not (stat.S_ISREG(mode) or stat.S_ISDIR(mode)):
                # A pipe would hang the read below.
                fail("%s is not a file or a folder: a release holds files and folders only" % path)
            entries.append((relative + "/" if stat.S_ISDIR(mode) else relative, path))
    entries.sort()
    temporary = args.zip + ".part"
    try:
        with zipfile.ZipFile(temporary, "w") as archive:
            for name, path in entries:
                info = zipfile.ZipInfo(name, date_time=stamp)
                info.create_system = 0  # MS-DOS attributes, which Windows reads; no Unix owner or mode
                if name.endswith("/"):
                    info.external_attr = 0x10  # FILE_ATTRIBUTE_DIRECTORY
                    archive.writestr(info, b"")
                else:
                    info.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
                    info.compress_type = zipfile.ZIP_DEFLATED
                    # Opened without following a link or blocking on a pipe put there since the walk.
                    fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
                    with os.fdopen(fd, "rb") as f:
                        if not stat.S_ISREG(os.fstat(f.fileno()).st_mode):
                            fail("%s is not a file: a release holds files and folders only" % path)
                        archive.writestr(info, f.read(), compresslevel=9)
        os.replace(temporary, args.zip)
    finally:
        # Whatever stopped the zip, no half of it stays behind.
        if os.path.exists(temporary):
            os.remove(temporary)


# ---- winget -------------------------------------------------------------------------------------------------


def quoted(text):
    """A YAML double-quoted scalar: versions such as 1.10 must stay text, not become numbers."""
    return json.dumps(text)


def command_winget(args):
    if not re.fullmatch(r"[A-Fa-f0-9]{64}", args.sha256):
        fail("--sha256 needs 64 hex digits")
    url = args.url or PLACEHOLDER_URL.format(version=args.version)
    if not re.match(r"^https?://.+$", url, re.IGNORECASE):
        fail("--url must start with https:// (or http://): %s" % url)
    head = "# Written by scripts/release for Tarnwick %s.\n# yaml-language-server: $schema=" \
           "https://aka.ms/winget-manifest.%s.%s.schema.json\n"
    common = "PackageIdentifier: %s\nPackageVersion: %s\n" % (PACKAGE, quoted(args.version))
    tail = "ManifestVersion: %s\n" % MANIFEST_VERSION
    texts = {
        "version": common + "DefaultLocale: en-US\nManifestType: version\n",
        # The zip holds the distribution folder (setup.exe beside setup.ini and the suite's files); winget
        # unpacks it and starts the nested setup.exe with the switches below.
        "installer": common + """InstallerType: zip
NestedInstallerType: exe
NestedInstallerFiles:
  - RelativeFilePath: setup.exe
Scope: machine
InstallModes:
  - interactive
  - silent
  - silentWithProgress
InstallerSwitches:
  Silent: /VERYSILENT /ALLUSERS
  SilentWithProgress: /SILENT /ALLUSERS
  InstallLocation: '/DIR="<INSTALLPATH>"'
  Log: '/LOG="<LOGPATH>"'
  Upgrade: /UPDATE
ExpectedReturnCodes:
  - InstallerReturnCode: 1618
    ReturnResponse: installInProgress
  - InstallerReturnCode: 3010
    ReturnResponse: rebootRequiredToFinish
  - InstallerReturnCode: 1602
    ReturnResponse: cancelledByUser
  - InstallerReturnCode: 87
    ReturnResponse: invalidParameter
Installers:
  - Architecture: x86
    InstallerUrl: %s
    InstallerSha256: %s
ManifestType: installer
""" % (quoted(url), args.sha256.upper()),
        "defaultLocale": common + """PackageLocale: en-US
Publisher: Velmor
PackageName: Tarnwick
License: Proprietary
ShortDescription: Fifteen network utilities in one suite.
Moniker: tarnwick
ManifestType: defaultLocale
""",
    }
    os.makedirs(args.outdir, exist_ok=True)
    for kind, name in MANIFESTS.items():
        with open(os.path.join(args.outdir, name), "w", newline="\n") as f:
            f.write(head % (args.version, kind, MANIFEST_VERSION) + texts[kind] + tail)
    if not args.url:
        print("release.py: warning: no --url: InstallerUrl in %s is a placeholder to replace" %
              MANIFESTS["installer"], file=sys.stderr)


def validate(outdir):
    """Problems of the manifests in outdir against winget's schemas, as "file: path: message" lines."""
    import jsonschema  # Debian's python3-jsonschema
    import yaml  # Debian's python3-yaml

    problems = []
    for kind, name in MANIFESTS.items():
        with open(os.path.join(SCHEMAS, "manifest.%s.%s.json" % (kind, MANIFEST_VERSION))) as f:
            schema = json.load(f)
        path = os.path.join(outdir, name)
        try:
            with open(path) as f:
                document = yaml.safe_load(f)
        except (OSError, yaml.YAMLError) as e:
            problems.append("%s: %s" % (name, e))
            continue
        validator = jsonschema.Draft7Validator(schema)
        for error in sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path)):
            where = "/".join(str(p) for p in error.absolute_path) or "(document)"
            problems.append("%s: %s: %s" % (name, where, error.message))
        if isinstance(document, dict) and document.get("ManifestType") != kind:
            problems.append("%s: ManifestType is not %s" % (name, kind))
    return problems


def command_validate(args):
    problems = validate(args.outdir)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    print("winget manifests valid against the %s schemas: %s" % (MANIFEST_VERSION, ", ".join(MANIFESTS.values())))


def main():
    parser = argparse.ArgumentParser(prog="release.py", description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("version")
    p.add_argument("exe")
    p.add_argument("--numbers", action="store_true")
    p.set_defaults(run=command_version)
    p = sub.add_parser("zip")
    p.add_argument("dir")
    p.add_argument("zip")
    p.add_argument("--epoch", type=int, required=True)
    p.set_defaults(run=command_zip)
    p = sub.add_parser("winget")
    p.add_argument("outdir")
    p.add_argument("--version", required=True)
    p.add_argument("--sha256", required=True)
    p.add_argument("--url")
    p.set_defaults(run=command_winget)
    p = sub.add_parser("validate")
    p.add_argument("outdir")
    p.set_defaults(run=command_validate)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
