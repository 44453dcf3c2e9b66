#!/usr/bin/env bash
# Benchmarks the .xls export against gnumeric's ssconvert on the same rows,
# measured in the same run, and the peak memory of exporting a million-row
# list from the grid against the memory of the list itself. Working files go
# to bench/out/xls (git-ignored).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/bench/out/xls"
build="$root/bench/out/build-xls"
mkdir -p "$out"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null

"$build/bench_xls" "$out" | tee "$out/ours.txt"
ours_new=$(sed -n 's/^new_workbook_seconds=\([0-9.]*\).*/\1/p' "$out/ours.txt")
ours_append=$(sed -n 's/^append_seconds=\([0-9.]*\).*/\1/p' "$out/ours.txt")

if ! command -v ssconvert >/dev/null; then
    echo "ssconvert not found: install gnumeric to compare" >&2
    exit 1
fi
rm -f "$out/ssconvert.xls"
start=$(date +%s.%N)
ssconvert --export-type=Gnumeric_Excel:excel_biff8 "$out/sales.csv" "$out/ssconvert.xls" 2>/dev/null
end=$(date +%s.%N)

awk -v s="$start" -v e="$end" -v n="$ours_new" -v a="$ours_append" -v size="$(stat -c %s "$out/ssconvert.xls")" 'BEGIN {
    peer = e - s
    printf "ssconvert_seconds=%.4f size_bytes=%s\n", peer, size
    printf "ratio_new_workbook=%.4f (target <= 0.1)\n", n / peer
    printf "ratio_append=%.4f\n", a / peer
}'

# The export from the grid needs the program's own code, so the project is
# configured in a folder of its own for that benchmark alone.
project="$root/bench/out/build-project"
cmake -S "$root" -B "$project" -DCMAKE_BUILD_TYPE=Release -DTELU_BUILD_TESTS=OFF >/dev/null
cmake --build "$project" -j2 --target bench_sales_export >/dev/null
"$project/bench/xls/bench_sales_export" "$out" "${ROWS:-1000000}"
