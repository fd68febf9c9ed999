#!/usr/bin/env bash
# Runs a test program against a private CUPS server of its own: its own configuration, spool
# and logs in a temporary folder, listening only on a local socket there, so that no printer of
# the machine is seen or touched. The program finds it through CUPS_SERVER. Needs root, as
# cupsd does. The server is stopped by its process id when the program ends.
set -euo pipefail
dir=$(mktemp -d /tmp/quenlora-cups-XXXXXX)
chmod 0755 "$dir"
mkdir -p "$dir/conf" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log"
chgrp lp "$dir/spool" "$dir/spool/tmp" "$dir/cache"
chmod 0710 "$dir/spool"
chmod 1770 "$dir/spool/tmp"
chmod 0770 "$dir/cache"
cat >"$dir/conf/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cat >"$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice No
CONF

/usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" &
pid=$!
terminar() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap terminar EXIT

export CUPS_SERVER="$dir/cups.sock"
# For the tests that stop the server to play a hung one.
export QUENLORA_CUPSD_PID=$pid
for _ in $(seq 1 1200); do
  if lpstat -h "$CUPS_SERVER" -r >/dev/null 2>&1; then break; fi
  sleep 0.05
done
if ! lpstat -h "$CUPS_SERVER" -r >/dev/null 2>&1; then
  echo "cupsd did not start:" >&2
  cat "$dir/log/error_log" >&2 2>/dev/null || true
  exit 1
fi
"$@"
