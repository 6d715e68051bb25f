#!/usr/bin/env bash
# Makes a certificate for serving the site over HTTPS on a LAN address (respirello-pollini --tls):
#   scripts/make-cert.sh ADDR [DIR]      (DIR default build/cert)
# writes into DIR
#   ca.pem        a small certificate authority of this machine's own, made once and kept: the
#                 certificate a phone is given to trust (it signs nothing but these servers')
#   cert.pem      the server's certificate for ADDR (an IPv4 address or a host name; localhost and
#                 127.0.0.1 are always in it too), valid 825 days, as phones accept
#   key.pem       its private key (readable by the owner only)
# Every file is made with openssl; run it again for another address (the authority stays).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 || "$1" == -* ]]; then
    echo "usage: scripts/make-cert.sh ADDR [DIR]" >&2
    exit 2
fi
addr="$1"
dir="${2:-build/cert}"
if [[ "$addr" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    san="IP:$addr"
elif [[ "$addr" =~ ^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$ ]]; then
    san="DNS:$addr"
else
    echo "make-cert.sh: $addr is neither an IPv4 address nor a host name" >&2
    exit 2
fi
command -v openssl > /dev/null || { echo "make-cert.sh: openssl is not installed" >&2; exit 1; }
mkdir -p "$dir"
umask 077
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [[ ! -s "$dir/ca.pem" || ! -s "$dir/ca-key.pem" ]]; then
    openssl req -x509 -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:P-256 -sha256 -days 825 \
        -subj "/CN=Respirello local authority ($(hostname))" \
        -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$dir/ca-key.pem" -out "$dir/ca.pem" 2> "$work/log" \
        || { cat "$work/log" >&2; exit 1; }
fi

openssl req -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:P-256 -sha256 \
    -subj "/CN=$addr" -keyout "$work/key.pem" -out "$work/request.csr" 2> "$work/log" \
    || { cat "$work/log" >&2; exit 1; }
cat > "$work/extensions" <<EXT
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=$san,DNS:localhost,IP:127.0.0.1
EXT
openssl x509 -req -in "$work/request.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca-key.pem" \
    -CAcreateserial -CAserial "$work/serial" -days 825 -sha256 -extfile "$work/extensions" \
    -out "$work/cert.pem" 2> "$work/log" || { cat "$work/log" >&2; exit 1; }
mv "$work/key.pem" "$dir/key.pem"
mv "$work/cert.pem" "$dir/cert.pem"
chmod 644 "$dir/cert.pem" "$dir/ca.pem"
echo "certificate for $addr: $dir/cert.pem, key $dir/key.pem; the phone trusts $dir/ca.pem"
