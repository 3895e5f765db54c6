#!/usr/bin/env bash
# Installs what is missing, builds the program folder (build/stage) and starts Vocilex from it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
stage=build/stage
if [ -x "$stage/Vocilex" ]; then
  exec "$stage/Vocilex" "$@"
fi
echo "The Vocilex program itself is not built yet; the program folder $stage holds what exists so far:"
(cd "$stage" && find . -type f | sort)
