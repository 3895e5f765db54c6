#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on them and on the library they exercise) in build-fuzz/ and runs each for a short time.
#   scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build-fuzz
targets=(wav_fuzz mp3_fuzz bmp_fuzz region_fuzz)
# The build folder of each target.
declare -A folders=([wav_fuzz]=audio/codec/fuzz [mp3_fuzz]=audio/codec/fuzz [bmp_fuzz]=gui/skin/fuzz
                    [region_fuzz]=gui/skin/fuzz)

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOCILEX_FUZZ=ON \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Small seeds made on the spot, so that the fuzzers start from real files.
seeds=$(mktemp -d /tmp/vocilex-fuzz.XXXXXX)
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$seeds/wav_fuzz" "$seeds/mp3_fuzz" "$seeds/bmp_fuzz" "$seeds/region_fuzz"
sox -n -r 22050 -c 2 -b 16 "$seeds/wav_fuzz/stereo16.wav" synth 0.05 sine 440
sox -n -r 8000 -c 1 -b 8 "$seeds/wav_fuzz/mono8.wav" synth 0.05 sine 440
sox -n -r 44100 -c 1 -b 16 "$seeds/wav_fuzz/engine.wav" synth 0.05 sine 440
sox -n -r 22050 -c 1 -b 16 "$seeds/mono22.wav" synth 0.2 sine 440
lame --quiet -b 32 "$seeds/mono22.wav" "$seeds/mp3_fuzz/mono22.mp3"
# Two rates joined in one file: the decoder changes its converter at the join.
sox -n -r 48000 -c 2 -b 16 "$seeds/stereo48.wav" synth 0.1 sine 440
lame --quiet -b 64 "$seeds/stereo48.wav" "$seeds/stereo48.mp3"
cat "$seeds/mp3_fuzz/mono22.mp3" "$seeds/stereo48.mp3" > "$seeds/mp3_fuzz/joined.mp3"
# Pictures of each depth with a colour table or bit fields, and a region of three rectangles.
python3 - "$seeds" <<'PY'
import struct, sys
def bmp(width, height, bits, table=b"", compression=0, used=0):
    stride = (width * bits + 31) // 32 * 4
    pixels = bytes((i * 37) & 0xFF for i in range(stride * height))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835, used, 0)
    body = info + table + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 14 + 40 + len(table)) + body
grey = lambda n: b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(n))
seeds = {"mono.bmp": bmp(9, 3, 1, grey(2)), "four.bmp": bmp(5, 2, 4, grey(16)), "eight.bmp": bmp(4, 4, 8, grey(256)),
         "used.bmp": bmp(3, 3, 8, grey(7), used=7), "rgb16.bmp": bmp(3, 2, 16),
         "fields16.bmp": bmp(3, 2, 16, struct.pack("<III", 0xF800, 0x07E0, 0x001F), 3),
         "rgb24.bmp": bmp(5, 3, 24), "rgb32.bmp": bmp(2, 2, 32)}
for name, data in seeds.items():
    open(f"{sys.argv[1]}/bmp_fuzz/{name}", "wb").write(data)
rects = [(0, 0, 10, 2), (2, 2, 8, 4), (0, 4, 10, 9)]
region = struct.pack("<IIII", 32, 1, len(rects), 16 * len(rects)) + struct.pack("<iiii", 0, 0, 10, 9)
region += b"".join(struct.pack("<iiii", *r) for r in rects)
open(f"{sys.argv[1]}/region_fuzz/three.rgn", "wb").write(region)
PY

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  echo "== $target (${seconds} s)"
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  if ! "$build/${folders[$target]}/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/$target-" "$corpus" "$seeds/$target" \
      >"$build/$target.log" 2>&1; then
    tail -n 60 "$build/$target.log"
    status=1
  else
    grep -E '^(stat::number_of_executed_units|Done)' "$build/$target.log" || true
  fi
done
exit $status
