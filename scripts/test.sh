#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The tests start their
# own MariaDB on a free port (the db_start fixture) and use Qt's offscreen platform.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" test
"$root/scripts/build.sh" -DTELU_WERROR=ON
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
