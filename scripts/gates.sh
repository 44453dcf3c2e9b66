#!/usr/bin/env bash
# The gates CI runs beside the tests: the tree is clang-format clean, every
# include stays within its layers, no catch-all swallows a failure, and the
# suite passes under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/; the desktop, package and sandbox tests check the built program
# as shipped, not its sanitised build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

echo "== clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
echo "format: clean"

echo "== layers"
scripts/check-layers.sh

# A failure that nobody sees is a failure reported as success: every catch-all
# hands its exception on or shows it.
echo "== swallowed exceptions"
if git ls-files '*.cpp' '*.h' | xargs grep -Pzo 'catch \(\.\.\.\)\s*\{\s*\}' >/dev/null; then
  git ls-files '*.cpp' '*.h' | xargs grep -Pzl 'catch \(\.\.\.\)\s*\{\s*\}'
  echo "an empty catch (...) swallows every failure" >&2
  exit 1
fi
echo "catch-alls: none empty"

echo "== sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELU_SANITIZE=ON \
  -DTELU_WERROR=ON -DTELU_BUILD_BENCH=OFF -DTELU_TEST_CLUSTER=OFF >/dev/null
cmake --build build-asan -j "$(nproc)"
cd build-asan
# Qt and the font libraries keep caches until exit that the leak checker
# would report; memory errors and undefined behaviour stop a test.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$(nproc)" -LE 'e2e|package|sandbox'
