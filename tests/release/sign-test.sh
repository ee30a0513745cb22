#!/usr/bin/env bash
# scripts/release --sign: a throw-away CA and code-signing certificate; the signed setup.exe verifies with
# that CA as the trust anchor, fails once a byte changes, and differs from the unsigned file only by its
# signature.
# shellcheck disable=SC2016  # the bash -c scripts below take their arguments as $1, $2
set -uo pipefail
# shellcheck source=tests/release/support.sh
source "$(dirname "${BASH_SOURCE[0]}")/support.sh"

pki=$WORK/pki
mkdir -p "$pki"
export TARNWICK_SIGN_PASSWORD='test password, not a secret'
(
  cd "$pki" || exit 1
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=Tarnwick Test CA' \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
  openssl req -newkey rsa:2048 -nodes -keyout sign.key -out sign.csr -subj '/CN=Velmor Test Signing'
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >sign.ext
  openssl x509 -req -in sign.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile sign.ext -out sign.pem
  openssl pkcs12 -export -inkey sign.key -in sign.pem -certfile ca.pem -out sign.pfx -passout env:TARNWICK_SIGN_PASSWORD
) >"$pki/openssl.log" 2>&1 || { cat "$pki/openssl.log" >&2; fail "openssl could not make the test certificates"; finish; }

make_payload "$WORK/payload"
release "$WORK/out" "$WORK/payload" --version 9.9 --sign "$pki/sign.pfx" || { fail "scripts/release --sign failed"; finish; }
signed=$WORK/out/Tarnwick-9.9/setup.exe

check "the signed setup.exe does not verify against the test CA" \
  osslsigncode verify -CAfile "$pki/ca.pem" -in "$signed" >"$WORK/verify.log" 2>&1
grep -Eq '^Message digest algorithm *: SHA256' "$WORK/verify.log" ||
  fail "the signature's digest is not SHA-256: $(cat "$WORK/verify.log")"
check_not "an unsigned setup.exe verifies" osslsigncode verify -CAfile "$pki/ca.pem" -in "$BUILD/win32/setup.exe" \
  >/dev/null 2>&1

# One changed byte in the code the signature covers (the middle of the file, well inside .text).
cp "$signed" "$WORK/tampered.exe"
middle=$(($(stat -c %s "$signed") / 3))
"$PYTHON" -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(int(sys.argv[2])); b = f.read(1)[0]
f.seek(int(sys.argv[2])); f.write(bytes([b ^ 1]))' "$WORK/tampered.exe" "$middle"
check "the tampered copy is the same file" bash -c '! cmp -s "$1" "$2"' _ "$signed" "$WORK/tampered.exe"
check_not "a setup.exe with a changed byte still verifies" \
  osslsigncode verify -CAfile "$pki/ca.pem" -in "$WORK/tampered.exe" >/dev/null 2>&1

# Without its signature the file is the unsigned build again.
osslsigncode remove-signature -in "$signed" -out "$WORK/stripped.exe" >/dev/null 2>&1 || fail "remove-signature failed"
check "the signed file differs from the unsigned one by more than its signature" \
  cmp "$BUILD/win32/setup.exe" "$WORK/stripped.exe"

# The zip and SHA256SUMS describe the signed file.
check "SHA256SUMS does not verify the signed release" bash -c 'cd "$1" && sha256sum -c --quiet SHA256SUMS' _ "$WORK/out"
check "the zip does not hold the signed setup.exe" "$PYTHON" -c \
  'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).read("setup.exe") != open(sys.argv[2], "rb").read())' \
  "$WORK/out/Tarnwick-9.9.zip" "$signed"

# Neither a file of the release nor its log holds the password.
check_not "the password was written into the release or its log" \
  grep -rqF "$TARNWICK_SIGN_PASSWORD" "$WORK/out" "$WORK/out.log"
# Without the password in the environment there is no signing.
check_not "--sign works without TARNWICK_SIGN_PASSWORD" \
  env -u TARNWICK_SIGN_PASSWORD "$ROOT/scripts/release" "$WORK/payload" --out "$WORK/nopass" --sign "$pki/sign.pfx" \
  >/dev/null 2>&1
finish
