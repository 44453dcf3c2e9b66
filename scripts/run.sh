#!/usr/bin/env bash
# Installs what running the program needs when it is missing, builds the
# program alone, starts the local database sandbox with its demo data and
# opens the program. scripts/test.sh adds what the tests need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run
"$root/scripts/build.sh" --target telu-erp
"$root/scripts/sandbox.sh" start
exec "$root/build/telu-erp"
