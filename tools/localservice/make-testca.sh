#!/bin/sh
# Creates the test certificate authorities and server certificates in the folder
# given as the first argument, unless they are already there. Everything is made
# with the openssl command line; the keys are for tests and the demo only.
set -eu
out="$1"
mkdir -p "$out"
cd "$out"

if [ -s ca.pem ] && [ -s ca.key ] && [ -s server.pem ] && [ -s server.key ] \
    && [ -s other-ca.pem ] && [ -s other-server.pem ] && [ -s other-server.key ]; then
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/testca.XXXXXX")
trap 'rm -rf "$work"' EXIT

cat > "$work/ca.ext" <<'EXT'
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
EXT
cat > "$work/server.ext" <<'EXT'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid, issuer
EXT

# make_ca NAME SUBJECT
make_ca() {
    openssl req -new -newkey rsa:2048 -nodes -keyout "$work/$1.key" -subj "$2" -out "$work/$1.csr" 2>/dev/null
    openssl x509 -req -in "$work/$1.csr" -signkey "$work/$1.key" -days 3650 -sha256 \
        -extfile "$work/ca.ext" -out "$work/$1.pem" 2>/dev/null
}
# make_server NAME CA SUBJECT
make_server() {
    openssl req -new -newkey rsa:2048 -nodes -keyout "$work/$1.key" -subj "$3" -out "$work/$1.csr" 2>/dev/null
    openssl x509 -req -in "$work/$1.csr" -CA "$work/$2.pem" -CAkey "$work/$2.key" -CAcreateserial \
        -days 3650 -sha256 -extfile "$work/server.ext" -out "$work/$1.pem" 2>/dev/null
}

make_ca ca "/O=Corvela Test/CN=Corvela Test CA"
make_server server ca "/O=Corvela Test/CN=127.0.0.1"
make_ca other-ca "/O=Unrelated Test/CN=Unrelated Test CA"
make_server other-server other-ca "/O=Unrelated Test/CN=127.0.0.1"

for f in ca.pem ca.key server.pem server.key other-ca.pem other-server.pem other-server.key; do
    cp "$work/$f" "$f.tmp" && mv "$f.tmp" "$f"
done
chmod 600 ca.key server.key other-server.key
