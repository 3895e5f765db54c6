#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite against a private
# pulseaudio and D-Bus, the sound-server tests again against PipeWire, and the core
# libraries' tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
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

status=0
echo "== every test (pulseaudio)"
scripts/with-test-servers.sh ctest --test-dir build --output-on-failure -j "$jobs" || status=1
echo "== sound-server tests (PipeWire)"
scripts/with-test-servers.sh --pipewire ctest --test-dir build --output-on-failure -L sound-server || status=1
echo "== core tests (ASan + UBSan)"
scripts/with-test-servers.sh ctest --test-dir build-san --output-on-failure -j "$jobs" -L core || status=1
scripts/fuzz.sh || status=1
exit $status
