#!/usr/bin/env bash
# The local database sandbox: a private MariaDB on 127.0.0.1 with database
# telu_erp made from store/schema.sql and store/demo-data.sql, and the
# program's account telu_app (store/accounts.sql). Its data lives in .sandbox/
# (git-ignored). It never takes MariaDB's usual port 3306, where the
# machine's own server may listen: it keeps a free port of its own in
# .sandbox/port, and build/telu-erp.conf points the built program at it.
#   sandbox.sh start    start it (again), creating the database when missing
#   sandbox.sh stop     stop it
#   sandbox.sh reset    drop telu_erp and make it afresh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Its own test moves both elsewhere (scripts/sandbox-test.sh).
dir="${TELU_SANDBOX_DIR:-$root/.sandbox}"
db="$root/scripts/db.sh"
conf="${TELU_SANDBOX_CONF:-$root/build/telu-erp.conf}"

running() { [ -f "$dir/mysqld.pid" ] && kill -0 "$(cat "$dir/mysqld.pid")" 2>/dev/null; }

# The port of the last start, unless another program has taken it since (or
# it is 3306, which sandboxes used before); else db.sh picks a free one.
port() {
  local p
  p=$(cat "$dir/port" 2>/dev/null) || { echo auto; return; }
  if [ "$p" = 3306 ] || { ! running && (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; }; then
    echo auto
  else
    echo "$p"
  fi
}

# telu_app's password is made once and kept with the data.
password() {
  if [ ! -s "$dir/telu_app.password" ]; then
    (umask 077 && head -c 18 /dev/urandom | base64 | tr '+/' '-_' >"$dir/telu_app.password")
  fi
  cat "$dir/telu_app.password"
}

start() {
  mkdir -p "$dir"
  "$db" start "$dir" "$(port)"
  if ! "$db" sql "$dir" -N -e 'SHOW DATABASES' | grep -qx telu_erp; then load; fi
  local pw
  pw=$(password)
  { echo "SET @telu_app_password = '$pw';"; cat "$root/store/accounts.sql"; } |
    "$db" sql "$dir" telu_erp
  mkdir -p "$(dirname "$conf")"
  (umask 077 && cat >"$conf" <<CONF
# Written by scripts/sandbox.sh: the local sandbox, under the program's account.
[database]
host = 127.0.0.1
port = $(cat "$dir/port")
user = telu_app
password = $pw
name = telu_erp
# The sandbox serves TLS with its own throwaway CA; the server's certificate is
# checked as on a shop's network (loopback alone would go unencrypted).
tls = verify
ca = $dir/ca.pem
CONF
  )
  chmod 600 "$conf"
}

load() {
  "$db" sql "$dir" -e 'CREATE DATABASE telu_erp CHARACTER SET utf8mb4'
  "$db" sql "$dir" telu_erp < "$root/store/schema.sql"
  "$db" sql "$dir" telu_erp < "$root/store/demo-data.sql"
}

case "${1:-start}" in
  start) start ;;
  stop) "$db" stop "$dir" ;;
  reset)
    "$db" start "$dir" "$(port)"
    "$db" sql "$dir" -e 'DROP DATABASE IF EXISTS telu_erp'
    start
    ;;
  *) echo "usage: sandbox.sh start|stop|reset" >&2; exit 2 ;;
esac
