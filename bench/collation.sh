#!/usr/bin/env bash
# The schema's collation against another one (by default utf8mb4_general_ci,
# the one it replaced): two databases of the sandbox server filled alike by
# bench/fill.sql, one from store/schema.sql and one from the same schema under
# the other collation, and the four search shapes timed alternately on both
# with the mariadb client.
#   bench/collation.sh [RECORDS [COLLATION [ROUNDS]]]   default: 1000000 utf8mb4_general_ci 7
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
records=${1:-1000000} peer=${2:-utf8mb4_general_ci} rounds=${3:-7}
"$root/scripts/install-deps.sh"
TELU_DB_BUFFER_POOL=${TELU_DB_BUFFER_POOL:-2G} "$root/scripts/sandbox.sh" start
. "$root/bench/common.sh"

# Both databases must fit in the buffer pool, or the disk decides the race. A
# sandbox started earlier with a smaller pool is grown for the run and given
# its size back afterwards.
pool=$(sql -N -e 'SELECT @@innodb_buffer_pool_size')
want=$((2 * 1024 * 1024 * 1024))
peer_schema=$(mktemp)
restore() {
  rm -f "$peer_schema"
  if [ "$pool" -lt "$want" ]; then sql -e "SET GLOBAL innodb_buffer_pool_size = $pool"; fi
}
trap restore EXIT
if [ "$pool" -lt "$want" ]; then sql -e "SET GLOBAL innodb_buffer_pool_size = $want"; fi

ours=$(sed -n 's/.*COLLATE=\([a-z0-9_]*\);/\1/p' "$root/store/schema.sql" | sort -u)
[ "$(echo "$ours" | wc -l)" = 1 ] || { echo "store/schema.sql names several collations" >&2; exit 1; }
sed "s/COLLATE=$ours;/COLLATE=$peer;/" "$root/store/schema.sql" > "$peer_schema"

db="bench_$records" db_peer="bench_${records}_${peer#utf8mb4_}"
fill "$db" "$records"
fill "$db_peer" "$records" "$peer_schema"
for t in work member sales spend; do
  [ "$(sql -N -e "CHECKSUM TABLE $db.$t" | cut -f2)" = "$(sql -N -e "CHECKSUM TABLE $db_peer.$t" | cut -f2)" ] ||
    { echo "$db.$t and $db_peer.$t hold different rows: drop $db_peer and run again" >&2; exit 1; }
done
python3 "$root/bench/collation.py" "$sandbox_port" "$db" "$ours" "$db_peer" "$peer" "$rounds" \
  "$root/.sandbox/mysqld.pid"
