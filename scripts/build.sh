#!/usr/bin/env bash
# Configures and builds the project into build/ (Release with debug info).
#   build.sh [--target NAME]... [CMAKE OPTION]...
# Without --target it builds everything (the program, tests, benchmarks, package files).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=() options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "${2:?--target needs a name}"); shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$root/build" -j "$(nproc)" "${targets[@]}"
