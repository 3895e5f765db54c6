#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the run command's build in a fresh
# folder without the test packages, the whole suite against a private pulseaudio and D-Bus,
# the sound-server tests again against PipeWire, the core libraries' and plug-ins' DSP tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
jobs=$(nproc)

passed=0
failed=0
fail() { failed=$((failed + 1)); }

# The run command on a fresh machine: its packages only, a new build folder, and a configure
# that fails should anything look for GoogleTest or Google Benchmark.
echo "== run command's build (fresh folder, no test packages)"
rm -rf build-fresh
fresh_log=$(mktemp /tmp/vocilex-fresh.XXXXXX)
if scripts/install-deps.sh && VOCILEX_BUILD_DIR=build-fresh scripts/build.sh --product \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$fresh_log" 2>&1; then
  passed=$((passed + 1))
else
  tail -n 40 "$fresh_log"
  fail
fi
rm -f "$fresh_log"

scripts/build.sh -DVOCILEX_TESTING=ON
cmake -S . -B build-san -G Ninja -DVOCILEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVOCILEX_WERROR=ON >/dev/null
cmake --build build-san -j "$jobs" --target core_tests

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

out=$(mktemp /tmp/vocilex-tests.XXXXXX)
trap 'rm -f "$out"' EXIT
# Adds the counts of ctest's closing line ("N% tests passed, F tests failed out of T") in $out.
count() {
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$out" | tail -n 1) || { fail; return; }
  read -r f t < <(awk '{ print $4, $9 }' <<<"$line")
  passed=$((passed + t - f))
  failed=$((failed + f))
}
ctest_run() { # title [--pipewire] ctest arguments...
  echo "== $1"
  shift
  rm -f "$(failed_list build)" "$(failed_list build-san)"
  local servers=()
  if [ "${1:-}" = "--pipewire" ]; then servers=(--pipewire); shift; fi
  scripts/with-test-servers.sh "${servers[@]}" ctest "$@" 2>&1 | tee "$out" || true
  count
}
# Tests that play through a real sound server measure real time: on a machine busy with other
# work a server can fall behind for a moment, so a failed one gets up to two more tries; each
# test that needed them is named. ctest leaves its list of failed tests in place after a run
# without failures, so the list is removed before every run and once a retry passes.
failed_list() { echo "$1/Testing/Temporary/LastTestsFailed.log"; }
retry_sound_server() { # build folder [--pipewire]
  local build=$1
  shift
  local try
  for try in 1 2; do
    [ -s "$(failed_list "$build")" ] || return 0
    echo "== another try for failed sound-server tests ($try of 2)"
    scripts/with-test-servers.sh "$@" ctest --test-dir "$build" --output-on-failure --rerun-failed \
      -L sound-server 2>&1 | tee "$out" || true
    local again
    again=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$out" | tail -n 1) || return 0
    read -r f t < <(awk '{ print $4, $9 }' <<<"$again")
    grep -E 'Test +#[0-9]+: .* Passed' "$out" | sed -E 's/.*Test +#[0-9]+: ([^ ]+).*/needed its retry: \1/' || true
    passed=$((passed + t - f))
    failed=$((failed - (t - f)))
    [ "$f" -eq 0 ] && rm -f "$(failed_list "$build")"
  done
  return 0
}

ctest_run "every test (pulseaudio)" --test-dir build --output-on-failure -j "$jobs"
retry_sound_server build
ctest_run "sound-server tests (PipeWire)" --pipewire --test-dir build --output-on-failure -L sound-server
retry_sound_server build --pipewire
ctest_run "core and plug-in DSP tests (ASan + UBSan)" --test-dir build-san --output-on-failure -j "$jobs" -L core

# The fuzz run counts as one test.
if scripts/fuzz.sh; then passed=$((passed + 1)); else fail; fi

echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
