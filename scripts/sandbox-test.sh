#!/usr/bin/env bash
# The README's first command on a desktop where another server already
# listens on MariaDB's usual port 3306: the sandbox takes a port of its own,
# writes a settings file for the program's account beside the program, and
# that account reads the demo data and nothing more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/telu-sandbox.XXXXXX)
export TELU_SANDBOX_DIR="$work/sandbox" TELU_SANDBOX_CONF="$work/build/telu-erp.conf"
listener=
cleanup() {
  "$root/scripts/sandbox.sh" stop >/dev/null 2>&1 || true
  [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "sandbox test: $*" >&2; exit 1; }

# Something holds 3306 for the whole test, ours when nothing else does.
if ! (exec 3<>/dev/tcp/127.0.0.1/3306) 2>/dev/null; then
  python3 -c 'import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 3306)); s.listen(); time.sleep(600)' &
  listener=$!
  for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/3306) 2>/dev/null && break; sleep 0.1; done
fi

"$root/scripts/sandbox.sh" start >/dev/null
conf=$TELU_SANDBOX_CONF
[ -f "$conf" ] || fail "no settings file beside the program"
[ "$(stat -c %a "$conf")" = 600 ] || fail "the settings file is readable by others"
setting() { sed -n "s/^$1 *= *//p" "$conf"; }
port=$(setting port)
[ -n "$port" ] && [ "$port" != 3306 ] || fail "the sandbox took port '$port'"
[ "$(setting user)" = telu_app ] || fail "the program does not run as telu_app"

[ "$(setting tls)" = verify ] || fail "the program does not check the server's certificate"
[ -s "$(setting ca)" ] || fail "no CA file at '$(setting ca)'"

# The program's account over the link it uses: encrypted, the certificate
# checked against the sandbox's CA and 127.0.0.1.
client() {
  mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$port" -u"$(setting user)" \
    -p"$(setting password)" --ssl-ca="$(setting ca)" --ssl-verify-server-cert \
    "$(setting name)" -N -B "$@"
}
[ -n "$(client -e "SHOW STATUS LIKE 'Ssl_cipher'" | cut -f2)" ] || fail "the link is not encrypted"
[ "$(client -e 'SELECT COUNT(*) > 0 FROM sales')" = 1 ] || fail "no demo data under telu_app"
if client -e "INSERT INTO member (ID) VALUES ('intruder')" 2>/dev/null; then
  fail "telu_app may write member"
fi

# A second start keeps the port and the password.
before=$(cat "$conf")
"$root/scripts/sandbox.sh" start >/dev/null
[ "$(cat "$conf")" = "$before" ] || fail "a second start changed the settings"
echo "sandbox test: port $port, settings for telu_app over TLS, demo data readable, member protected"
