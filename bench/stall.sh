#!/usr/bin/env bash
# The window's event loop during a long search, a hung server and a cancel.
# Fills (or reuses) a sandbox database of RECORDS records and prints, per
# case, the longest stall of the event loop (the largest gap between the ticks
# of a 5 ms timer on the window's thread, where the work runs too) beside the
# list's time ratio against the mariadb client in the same run (compare.py):
#   search   the unfiltered list through the page code, as run.sh measures it
#   hang     the same search with the sandbox server stopped (SIGSTOP) for 3 s
#            once its rows stream in
#   cancel   the same, cancelled (store::wait::cancel) 1 s into the stop
#   bench/stall.sh [RECORDS]      default: 1000000
# TELU_BUILD_DIR names another configured build folder to build and measure
# instead of build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TELU_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
[ -f "$build/build.ninja" ] || "$root/scripts/build.sh" >/dev/null
cmake --build "$build" --target bench_ledger bench_stall >/dev/null
TELU_DB_BUFFER_POOL=${TELU_DB_BUFFER_POOL:-2G} "$root/scripts/sandbox.sh" start
. "$root/bench/common.sh"
records=${1:-1000000}
fill "bench_$records" "$records"
pid=$(cat "$root/.sandbox/mysqld.pid")
# Whatever happens to the benchmark, the server runs on afterwards.
trap 'kill -CONT "$pid" 2>/dev/null || true' EXIT
python3 "$root/bench/stall.py" "$build" "$sandbox_port" "bench_$records" "$pid"
