#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on them and on the library they exercise) in build-fuzz/ and runs each for a short time.
#   scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build-fuzz
targets=(wav_fuzz mp3_fuzz)

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOCILEX_FUZZ=ON \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Small seeds made on the spot, so that the fuzzers start from real files.
seeds=$(mktemp -d /tmp/vocilex-fuzz.XXXXXX)
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$seeds/wav_fuzz" "$seeds/mp3_fuzz"
sox -n -r 22050 -c 2 -b 16 "$seeds/wav_fuzz/stereo16.wav" synth 0.05 sine 440
sox -n -r 8000 -c 1 -b 8 "$seeds/wav_fuzz/mono8.wav" synth 0.05 sine 440
sox -n -r 44100 -c 1 -b 16 "$seeds/wav_fuzz/engine.wav" synth 0.05 sine 440
sox -n -r 22050 -c 1 -b 16 "$seeds/mono22.wav" synth 0.2 sine 440
lame --quiet -b 32 "$seeds/mono22.wav" "$seeds/mp3_fuzz/mono22.mp3"
# Two rates joined in one file: the decoder changes its converter at the join.
sox -n -r 48000 -c 2 -b 16 "$seeds/stereo48.wav" synth 0.1 sine 440
lame --quiet -b 64 "$seeds/stereo48.wav" "$seeds/stereo48.mp3"
cat "$seeds/mp3_fuzz/mono22.mp3" "$seeds/stereo48.mp3" > "$seeds/mp3_fuzz/joined.mp3"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  echo "== $target (${seconds} s)"
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  if ! "$build/audio/codec/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/$target-" "$corpus" "$seeds/$target" \
      >"$build/$target.log" 2>&1; then
    tail -n 60 "$build/$target.log"
    status=1
  else
    grep -E '^(stat::number_of_executed_units|Done)' "$build/$target.log" || true
  fi
done
exit $status
