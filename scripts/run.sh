#!/usr/bin/env bash
# Installs what is missing, builds, starts the local database sandbox with its
# demo data and opens the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/sandbox.sh" start
exec "$root/build/telu-erp"
