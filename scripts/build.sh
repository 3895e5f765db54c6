#!/usr/bin/env bash
# Configures and builds Vocilex into build/ (the program folder is staged in build/stage).
#   scripts/build.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DVOCILEX_WERROR=ON "$@" >/dev/null
cmake --build build -j "$(nproc)"
