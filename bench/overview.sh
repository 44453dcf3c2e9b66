#!/usr/bin/env bash
# The business overview at scale: 300 workplaces over 1,000,000 records in the
# sandbox server; a month of the all-workplaces page from the refresh to the
# painted calendar, against the mariadb client running the same statement, in
# one run, and the month's PDF report.
#   bench/overview.sh [RECORDS]      default: 1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TELU_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
cmake --build "$build" --target bench_overview >/dev/null
TELU_DB_BUFFER_POOL=${TELU_DB_BUFFER_POOL:-2G} "$root/scripts/sandbox.sh" start
. "$root/bench/common.sh"
records=${1:-1000000}
fill "bench_$records" "$records"
python3 "$root/bench/overview.py" "$build" "$sandbox_port" "bench_$records"
