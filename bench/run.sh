#!/usr/bin/env bash
# The sales list at scale. Fills databases of the sandbox server with 100,000
# and 1,000,000 records (our schema, and a copy with primary keys only), then
# compares the page's search with the mariadb client in the same run.
#   bench/run.sh [SIZES...]      default: 100000 1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
TELU_DB_BUFFER_POOL=${TELU_DB_BUFFER_POOL:-2G} "$root/scripts/sandbox.sh" start
sql() { "$root/scripts/db.sh" sql "$root/.sandbox" "$@"; }

fill() {
  local db=$1 records=$2
  if [ "$(sql -N -e "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='$db' AND table_name='sales'")" = 1 ] &&
     [ "$(sql -N "$db" -e 'SELECT COUNT(*) FROM sales')" = "$records" ]; then
    return
  fi
  echo "filling $db with $records records"
  sql -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db CHARACTER SET utf8mb4"
  sql "$db" < "$root/store/schema.sql"
  { echo "SET @records = $records;"; cat "$root/bench/fill.sql"; } | sql "$db"
  sql "$db" -e "ANALYZE TABLE sales, member, work, spend" >/dev/null
}

# The same rows under primary keys only: the reference for the schema's indexes.
copy_pk() {
  local from=$1 db=$2
  [ "$(sql -N -e "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='$db' AND table_name='sales'")" = 1 ] && return
  sql -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db CHARACTER SET utf8mb4"
  for t in work member sales; do
    sql -e "CREATE TABLE $db.$t LIKE $from.$t"
    for k in $(sql -N -e "SELECT DISTINCT index_name FROM information_schema.statistics WHERE table_schema='$db' AND table_name='$t' AND index_name <> 'PRIMARY'"); do
      sql -e "ALTER TABLE $db.$t DROP INDEX $k"
    done
    sql -e "INSERT INTO $db.$t SELECT * FROM $from.$t"
  done
  sql "$db" -e "ANALYZE TABLE sales, member, work" >/dev/null
}

for n in "${@:-100000 1000000}"; do
  for size in $n; do
    fill "bench_$size" "$size"
    copy_pk "bench_$size" "bench_${size}_pk"
    python3 "$root/bench/compare.py" "$root/build" 3306 "bench_$size" "bench_${size}_pk"
  done
done
