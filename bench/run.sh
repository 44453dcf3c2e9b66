#!/usr/bin/env bash
# The sales list at scale. Fills databases of the sandbox server with 100,000
# and 1,000,000 records (or 3,000,000: any sizes given), under our schema and
# as a copy under the schema before the name indexes, then compares the page's
# search with the mariadb client and each search shape with its previous
# statement, in the same run.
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
  cmake --build "$build" --target bench_ledger bench_statement >/dev/null
fi
TELU_DB_BUFFER_POOL=${TELU_DB_BUFFER_POOL:-2G} "$root/scripts/sandbox.sh" start
. "$root/bench/common.sh"

# The same rows under the schema as it was before the indexes of the staff-name
# search: the peer of the previous statements.
copy_before() {
  local from=$1 db=$2
  local m
  m=$(sql -N "$from" -e "SELECT mark FROM bench_schema")
  marked "$db" "$m" &&
    [ "$(sql -N "$db" -e 'SELECT COUNT(*) FROM sales')" = "$(sql -N "$from" -e 'SELECT COUNT(*) FROM sales')" ] &&
    return
  echo "copying $from to $db without the name indexes"
  sql -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db CHARACTER SET utf8mb4"
  for t in work member sales; do
    sql -e "CREATE TABLE $db.$t LIKE $from.$t"
    sql "$db" -e "DROP INDEX IF EXISTS member_name ON $t; DROP INDEX IF EXISTS sales_member_id ON $t"
    sql -e "INSERT INTO $db.$t SELECT * FROM $from.$t"
  done
  sql "$db" -e "ANALYZE TABLE sales, member, work" >/dev/null
  mark "$db" "$m"
}

for n in "${@:-100000 1000000}"; do
  for size in $n; do
    fill "bench_$size" "$size"
    copy_before "bench_$size" "bench_${size}_before"
    python3 "$root/bench/compare.py" "$build" "$sandbox_port" "bench_$size" "bench_${size}_before"
  done
done
