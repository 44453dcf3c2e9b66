#!/usr/bin/env bash
# A private MariaDB server whose data lives in a folder of our own.
#   db.sh start DIR PORT|auto   start (or keep running) the server of DIR on 127.0.0.1
#   db.sh stop DIR              stop it
#   db.sh sql DIR [DATABASE]    run the mariadb client against it (statements on stdin)
#   db.sh certs DIR             make DIR's throwaway CA and server certificate (start does)
# The account is root with the password of root-password.sh, reachable over TCP.
# The server speaks TLS with a certificate for 127.0.0.1 and localhost signed by
# a throwaway CA of its own, DIR/ca.pem, made at the first start. With
# TELU_DB_TLS=off it starts without TLS (the tests of a client's refusal).
set -euo pipefail

cmd=${1:?usage: db.sh start|stop|sql DIR ...}
dir=$(mkdir -p "${2:?missing DIR}" && cd "$2" && pwd)
data="$dir/data" sock="$dir/mysqld.sock" pidf="$dir/mysqld.pid"
. "$(dirname "$0")/root-password.sh"
password=$TELU_ROOT_PASSWORD

tls=${TELU_DB_TLS:-on}
case "$tls" in on|off) ;; *) echo "TELU_DB_TLS must be on or off" >&2; exit 2 ;; esac

alive() { [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null; }

# Root's own link is encrypted when the server speaks TLS; on loopback it needs
# no certificate check (a test may give its server a certificate for another
# name). Newer clients check by default, hence the explicit skip.
client() {
  local ssl=()
  [ -f "$dir/tls-on" ] && ssl=(--ssl --skip-ssl-verify-server-cert)
  mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$(cat "$dir/port")" "${ssl[@]}" \
    -uroot -p"$password" "$@"
}

# The CA's key signs the one server certificate and is thrown away: nothing
# else can ever be signed by this CA.
certs() {
  [ -s "$dir/ca.pem" ] && [ -s "$dir/server-cert.pem" ] && [ -s "$dir/server-key.pem" ] && return 0
  local work; work=$(mktemp -d)
  (
    set -e
    umask 077
    cd "$work"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=TELU throwaway CA" \
      -keyout ca-key.pem -out ca.pem >/dev/null 2>&1
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server-key.pem \
      -out server.csr >/dev/null 2>&1
    printf 'subjectAltName = IP:127.0.0.1, DNS:localhost\nbasicConstraints = CA:FALSE\nextendedKeyUsage = serverAuth\n' >ext.cnf
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 3650 \
      -extfile ext.cnf -out server-cert.pem >/dev/null 2>&1
    chmod 644 ca.pem server-cert.pem
    chmod 600 server-key.pem
    mv ca.pem server-cert.pem server-key.pem "$dir/"
  ) || { rm -rf "$work"; echo "openssl could not make the certificates in $dir" >&2; exit 1; }
  rm -rf "$work"
}

free_port() {
  python3 - <<'PY'
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

start() {
  local port=${1:?missing PORT}
  if alive && client -e 'SELECT 1' >/dev/null 2>&1; then
    # One started before its folder had TLS is started again with it.
    if [ "$tls" = off ] || [ -f "$dir/tls-on" ]; then return 0; fi
    stop
  fi
  # A crash leaves a stale pid file and socket behind.
  if alive; then kill "$(cat "$pidf")" 2>/dev/null || true; sleep 1; fi
  rm -f "$pidf" "$sock"
  [ "$port" = auto ] && port=$(free_port)
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "Port $port is taken by another server. If it is the system's MariaDB service," >&2
    echo "stop it first (sudo systemctl stop mariadb) or build with another TELU_DB_HOST." >&2
    exit 1
  fi
  echo "$port" > "$dir/port"

  local user=() ssl=()
  [ "$(id -u)" -eq 0 ] && user=(--user=root)
  rm -f "$dir/tls-on"
  if [ "$tls" = on ]; then
    certs
    ssl=(--ssl-ca="$dir/ca.pem" --ssl-cert="$dir/server-cert.pem" --ssl-key="$dir/server-key.pem")
  fi
  # Temporary tables stay in the server's own folder: servers started side by
  # side never meet in /tmp.
  mkdir -p "$dir/tmp"
  if [ ! -d "$data/mysql" ]; then
    rm -rf "$data"
    if ! mariadb-install-db --no-defaults --datadir="$data" --tmpdir="$dir/tmp" "${user[@]}" \
      --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1; then
      # Half-made system tables would make every later start fail.
      rm -rf "$data"
      echo "MariaDB's system tables could not be made; see $dir/install.log" >&2
      tail -20 "$dir/install.log" >&2
      exit 1
    fi
  fi
  mariadbd --no-defaults --datadir="$data" --tmpdir="$dir/tmp" --socket="$sock" --pid-file="$pidf" \
    --port="$port" --bind-address=127.0.0.1 --skip-name-resolve "${user[@]}" \
    --log-error="$dir/error.log" --innodb-buffer-pool-size="${TELU_DB_BUFFER_POOL:-256M}" \
    --innodb-flush-log-at-trx-commit=2 --max-allowed-packet=256M "${ssl[@]}" >/dev/null 2>&1 &
  for _ in $(seq 1 120); do
    [ -S "$sock" ] && break
    sleep 0.25
  done
  [ -S "$sock" ] || { echo "MariaDB did not start; see $dir/error.log" >&2; tail -20 "$dir/error.log" >&2; exit 1; }
  [ "$tls" = off ] || touch "$dir/tls-on"
  if ! client -e 'SELECT 1' >/dev/null 2>&1; then
    # A fresh data folder has a root without password: give it the program's.
    local setup="CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;"
    for _ in $(seq 1 40); do
      mariadb --no-defaults --socket="$sock" -uroot -e "$setup" 2>/dev/null && break
      mariadb --no-defaults --socket="$sock" -uroot -p"$password" -e "$setup" 2>/dev/null && break
      sleep 0.25
    done
  fi
  for _ in $(seq 1 40); do
    client -e 'SELECT 1' >/dev/null 2>&1 && return 0
    sleep 0.25
  done
  echo "MariaDB does not answer on port $port" >&2
  exit 1
}

stop() {
  alive || { rm -f "$pidf"; return 0; }
  local pid; pid=$(cat "$pidf")
  kill "$pid"
  for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$pidf" "$sock"
}

case "$cmd" in
  start) start "${3:-auto}" ;;
  stop) stop ;;
  sql) shift 2; client "$@" ;;
  certs) certs ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
