#!/usr/bin/env bash
# Each folder may include only from the layers below it (the libraries it
# links); the link catches most slips, this catches a header-only one too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
declare -A allowed=(
  [base]="base"
  [xls]="xls"
  [store]="base store"
  [widgets]="base widgets"
  [signin]="base store widgets signin"
  [ledger]="base store widgets xls ledger"
  [entry]="base store widgets signin entry"
  [overview]="base store widgets xls overview"
  [app]="base store widgets xls signin ledger entry overview app"
)
status=0
for folder in "${!allowed[@]}"; do
  for file in "$root/$folder"/*.cpp "$root/$folder"/*.h; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      layer=${line#*\"}
      layer=${layer%%/*}
      [ -d "$root/$layer" ] || continue
      if [[ " ${allowed[$folder]} " != *" $layer "* ]]; then
        echo "${file#"$root"/}: includes $layer/, which $folder/ may not use" >&2
        status=1
      fi
    done < <(grep -E '^#include "[a-z]+/' "$file" || true)
  done
done
[ $status -eq 0 ] && echo "layers: every include stays within its layers"
exit $status
