#!/usr/bin/env bash
# Concurrent saves: three writers on one throwaway MariaDB server, then the
# same three writers each on its own node of a throwaway three-node Galera
# cluster, in one run so that the throughput ratio compares like with like.
# Both servers live under a temporary folder and are stopped on exit.
#   bench/save.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null

work=$(mktemp -d /tmp/telu-save-bench.XXXXXX)
single="$work/single" cluster="$work/cluster"
cleanup() {
  "$root/scripts/cluster.sh" stop "$cluster" >/dev/null 2>&1 || true
  "$root/scripts/db.sh" stop "$single" >/dev/null 2>&1 || true
  # cluster.sh may have put the node data in a folder of its own.
  [ ! -s "$cluster/datahome" ] || rm -rf "$(cat "$cluster/datahome")"
  rm -rf "$work"
}
trap cleanup EXIT

db=telu_bench
# The writer checks no staff or workplace, but a record should name real ones.
setup="CREATE DATABASE $db CHARACTER SET utf8mb4; USE $db; $(cat "$root/store/schema.sql")
INSERT INTO work (ID, WORK_NAME) VALUES ('W01', 'Bench');
INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('bench', 'Bench', 'W01', 1);"

"$root/scripts/db.sh" start "$single" auto
"$root/scripts/db.sh" sql "$single" <<<"$setup"
"$root/scripts/cluster.sh" start "$cluster"
"$root/scripts/cluster.sh" sql "$cluster" 1 <<<"$setup"

bench="$root/build/bench/bench_save"
status=0
echo "== one server"
"$bench" "$db" "$(cat "$single/port")" | tee "$work/single.txt" || status=1
echo "== three-node cluster, one writer per node"
# shellcheck disable=SC2046 # one argument per node
"$bench" "$db" $(cat "$cluster/ports") | tee "$work/cluster.txt" || status=1

rate() { awk '$1 == "total" { for (i = 2; i < NF; i++) if ($i == "saves_per_s") print $(i + 1) }' "$1"; }
s=$(rate "$work/single.txt") c=$(rate "$work/cluster.txt")
if [ -n "$s" ] && [ -n "$c" ]; then
  awk -v s="$s" -v c="$c" 'BEGIN { printf "throughput saves/s: single %.1f cluster %.1f ratio cluster/single %.2f\n", s, c, c / s }'
fi
exit $status
