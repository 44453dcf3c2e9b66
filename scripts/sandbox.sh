#!/usr/bin/env bash
# The local database sandbox: a private MariaDB on 127.0.0.1:3306 with the
# program's account, holding telu_erp made from store/schema.sql and
# store/demo-data.sql. Its data lives in .sandbox/ (git-ignored).
#   sandbox.sh start    start it (again), creating the database when missing
#   sandbox.sh stop     stop it
#   sandbox.sh reset    drop telu_erp and make it afresh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/.sandbox"
db="$root/scripts/db.sh"

load() {
  "$db" sql "$dir" -e 'CREATE DATABASE telu_erp CHARACTER SET utf8mb4'
  "$db" sql "$dir" telu_erp < "$root/store/schema.sql"
  "$db" sql "$dir" telu_erp < "$root/store/demo-data.sql"
}

case "${1:-start}" in
  start)
    "$db" start "$dir" 3306
    if ! "$db" sql "$dir" -N -e 'SHOW DATABASES' | grep -qx telu_erp; then load; fi
    ;;
  stop) "$db" stop "$dir" ;;
  reset)
    "$db" start "$dir" 3306
    "$db" sql "$dir" -e 'DROP DATABASE IF EXISTS telu_erp'
    load
    ;;
  *) echo "usage: sandbox.sh start|stop|reset" >&2; exit 2 ;;
esac
