#!/usr/bin/env bash
# Inside the private mount and network namespace: the loopback as the only network (with a
# default route over it, so pages see themselves online), a copy of /etc/hosts that sends the
# double's hosts to 127.0.0.1, the double itself, and its authority trusted through private
# copies of the system's certificate folders. Then a print server and the display.
set -euo pipefail
quenlora=$1 doble=$2 modulo=$3
aqui=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
raiz=$(cd "$aqui/../.." && pwd)
salida=$EXTREMO_SALIDA

ip link set lo up
ip route add default dev lo
# getaddrinfo with AI_ADDRCONFIG (GLib's resolver, so WebKit's) answers no IPv4 address while
# the only one configured is 127.0.0.1; a second loopback address counts as configured.
ip addr add 127.0.0.2/8 dev lo

privada=$(mktemp -d /tmp/quenlora-extremo-XXXXXX)
chmod 755 "$privada"
pid_doble=
terminar() {
  if [ -n "$pid_doble" ]; then
    kill "$pid_doble" 2>/dev/null || true
    wait "$pid_doble" 2>/dev/null || true
  fi
  rm -rf "$privada"
}
trap terminar EXIT

cp /etc/hosts "$privada/hosts"
"$doble" --hosts | sed 's/^/127.0.0.1 /' >>"$privada/hosts"
mount --bind "$privada/hosts" /etc/hosts

mkdir -p "$privada/recibos"
"$doble" --datos "$raiz/tests/datos" --ca "$privada/ca.pem" --recibos "$privada/recibos" \
  2>"$salida/doble.log" &
pid_doble=$!
for _ in $(seq 1200); do
  [ -s "$privada/ca.pem" ] && break
  sleep 0.05
done
if [ ! -s "$privada/ca.pem" ]; then
  echo "el doble del panel no arrancó" >&2
  cat "$salida/doble.log" >&2
  exit 1
fi

cp -a /etc/ssl/certs "$privada/certs"
cp -a /usr/local/share/ca-certificates "$privada/ca-locales"
mount --bind "$privada/certs" /etc/ssl/certs
mount --bind "$privada/ca-locales" /usr/local/share/ca-certificates
cp "$privada/ca.pem" /usr/local/share/ca-certificates/quenlora-extremo.crt
update-ca-certificates >/dev/null 2>&1

export EXTREMO_QUENLORA=$quenlora EXTREMO_DOBLE=$doble EXTREMO_MODULO=$modulo
export EXTREMO_RECIBOS="$privada/recibos" EXTREMO_RAIZ=$raiz
bash "$raiz/tests/linux/con_cups.sh" bash "$raiz/tests/con-pantalla.sh" bash "$aqui/recorrido.sh"
