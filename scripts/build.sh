#!/usr/bin/env bash
# Configures and builds Vocilex into build/ (the program folder is staged in build/stage).
#   scripts/build.sh [--product] [extra cmake arguments]
# --product builds only the programs and plug-ins; a build folder configured here for the first
# time then leaves the tests and benchmarks out, so GoogleTest and Google Benchmark are not
# needed. VOCILEX_BUILD_DIR names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VOCILEX_BUILD_DIR:-build}
target=()
if [ "${1:-}" = "--product" ]; then
  shift
  target=(--target vocilex_product)
  [ -f "$build/CMakeCache.txt" ] || set -- -DVOCILEX_TESTING=OFF "$@"
fi
cmake -S . -B "$build" -G Ninja -DVOCILEX_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${target[@]}"
