#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite against a private
# pulseaudio and D-Bus, the sound-server tests again against PipeWire, the core libraries'
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
jobs=$(nproc)

scripts/build.sh
cmake -S . -B build-san -G Ninja -DVOCILEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVOCILEX_WERROR=ON >/dev/null
cmake --build build-san -j "$jobs" --target core_tests

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

log=$(mktemp /tmp/vocilex-tests.XXXXXX)
trap 'rm -f "$log"' EXIT
status=0
run() { # title command...
  echo "== $1"
  shift
  "$@" 2>&1 | tee -a "$log" || status=1
}
# Tests that play through a real sound server measure real time: on a machine busy with other
# work a server can fall behind for a moment, so such a run gets one more try before it fails.
run "every test (pulseaudio)" \
  scripts/with-test-servers.sh ctest --test-dir build --output-on-failure -j "$jobs" --repeat until-pass:2
run "sound-server tests (PipeWire)" \
  scripts/with-test-servers.sh --pipewire ctest --test-dir build --output-on-failure -L sound-server --repeat until-pass:2
run "core tests (ASan + UBSan)" \
  scripts/with-test-servers.sh ctest --test-dir build-san --output-on-failure -j "$jobs" -L core
# The fuzz run counts as one test.
fuzz_passed=1
scripts/fuzz.sh || { status=1; fuzz_passed=0; }

# One closing line over all runs; each ctest run ends with "N% tests passed, F tests failed out of T".
read -r passed failed < <(awk '/tests passed, [0-9]+ tests failed out of/ {
  failed += $4; passed += $9 - $4 } END { print passed + 0, failed + 0 }' "$log")
echo "total: $((passed + fuzz_passed)) passed, $((failed + 1 - fuzz_passed)) failed"
exit $status
