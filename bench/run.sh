#!/usr/bin/env bash
# The sales list at scale. Fills databases of the sandbox server with 100,000
# and 1,000,000 records (or 3,000,000: any sizes given), then compares the
# page's search with the mariadb client, each search shape's statement with
# the one before it, the list's memory with the client's and what a small
# search after it gives back, in the same run; last the program's start-up
# to its sign-in dialog.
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
  cmake --build "$build" --target bench_ledger bench_statement bench_memory telu-erp >/dev/null
fi
TELU_DB_BUFFER_POOL=${TELU_DB_BUFFER_POOL:-2G} "$root/scripts/sandbox.sh" start
. "$root/bench/common.sh"

# The list's peak memory against the client's, and what stays of it after a
# small search (bench/memory.py).
memory() { python3 "$root/bench/memory.py" "$build" "$sandbox_port" "bench_$1"; }
# From the start to the painted sign-in dialog, on an X server (bench/startup.py).
startup() { python3 "$root/bench/startup.py" "$build"; }

for n in "${@:-100000 1000000}"; do
  for size in $n; do
    fill "bench_$size" "$size"
    python3 "$root/bench/compare.py" "$build" "$sandbox_port" "bench_$size"
    memory "$size"
  done
done
startup
