#!/usr/bin/env bash
# The sales list at scale. Fills databases of the sandbox server with 100,000
# and 1,000,000 records (our schema, and a copy with primary keys only), then
# compares the page's search with the mariadb client in the same run, the
# list's memory with the client's and what a small search after it gives
# back; last the program's start-up to its sign-in dialog.
#   bench/run.sh [SIZES...]      default: 100000 1000000
# TELU_BUILD_DIR names another configured build folder to build and measure
# instead of build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TELU_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
if [ "$build" = "$root/build" ]; then
  "$root/scripts/build.sh" >/dev/null
else
  cmake --build "$build" --target bench_ledger bench_memory telu-erp >/dev/null
fi
TELU_DB_BUFFER_POOL=${TELU_DB_BUFFER_POOL:-2G} "$root/scripts/sandbox.sh" start
. "$root/bench/common.sh"

# The same rows under primary keys only: the reference for the schema's indexes.
copy_pk() {
  local from=$1 db=$2
  local m
  m=$(sql -N "$from" -e "SELECT mark FROM bench_schema")
  marked "$db" "$m" &&
    [ "$(sql -N "$db" -e 'SELECT COUNT(*) FROM sales')" = "$(sql -N "$from" -e 'SELECT COUNT(*) FROM sales')" ] &&
    return
  sql -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db CHARACTER SET utf8mb4"
  for t in work member sales; do
    sql -e "CREATE TABLE $db.$t LIKE $from.$t"
    for k in $(sql -N -e "SELECT DISTINCT index_name FROM information_schema.statistics WHERE table_schema='$db' AND table_name='$t' AND index_name <> 'PRIMARY'"); do
      sql -e "ALTER TABLE $db.$t DROP INDEX $k"
    done
    sql -e "INSERT INTO $db.$t SELECT * FROM $from.$t"
  done
  sql "$db" -e "ANALYZE TABLE sales, member, work" >/dev/null
  mark "$db" "$m"
}

# The list's peak memory against the client's, and what stays of it after a
# small search (bench/memory.py).
memory() { python3 "$root/bench/memory.py" "$build" "$sandbox_port" "bench_$1"; }
# From the start to the painted sign-in dialog, on an X server (bench/startup.py).
startup() { python3 "$root/bench/startup.py" "$build"; }

for n in "${@:-100000 1000000}"; do
  for size in $n; do
    fill "bench_$size" "$size"
    copy_pk "bench_$size" "bench_${size}_pk"
    python3 "$root/bench/compare.py" "$build" "$sandbox_port" "bench_$size" "bench_${size}_pk"
    memory "$size"
  done
done
startup
