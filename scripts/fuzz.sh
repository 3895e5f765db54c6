#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on them and on the libraries they exercise) in build-fuzz/ and runs each for a short time.
#   scripts/fuzz.sh [seconds per target, default 15] [target ...]
# Prints each target's executions per second; a longer run of one target, for example:
#   nice scripts/fuzz.sh 600 wav_fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
shift || true
build=build-fuzz
all_targets=(wav_fuzz mp3_fuzz ini_fuzz config_ini_fuzz voiceeffects_ini_fuzz bmp_fuzz region_fuzz skin_fuzz)
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=("${all_targets[@]}")

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOCILEX_FUZZ=ON \
  -DVOCILEX_TESTING=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Small seeds made on the spot, so that the fuzzers start from real files. A sound file's
# first byte holds the options (bit 0 loop, bit 1 restart halfway).
seeds=$(mktemp -d /tmp/vocilex-fuzz.XXXXXX)
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$seeds"/{wav_fuzz,mp3_fuzz,ini_fuzz,config_ini_fuzz,voiceeffects_ini_fuzz,bmp_fuzz,region_fuzz,skin_fuzz,raw}
with_options() { # options file target
  { printf "\\x$1"; cat "$2"; } > "$3"
}
sox -n -r 22050 -c 2 -b 16 "$seeds/raw/stereo16.wav" synth 0.05 sine 440
sox -n -r 8000 -c 1 -b 8 "$seeds/raw/mono8.wav" synth 0.05 sine 440
sox -n -r 44100 -c 1 -b 16 "$seeds/raw/engine.wav" synth 0.05 sine 440
with_options 00 "$seeds/raw/stereo16.wav" "$seeds/wav_fuzz/stereo16.wav"
with_options 01 "$seeds/raw/mono8.wav" "$seeds/wav_fuzz/mono8-loop.wav"
with_options 02 "$seeds/raw/engine.wav" "$seeds/wav_fuzz/engine-restart.wav"
# A recording cut off before its sizes were written: RIFF and data sizes 0, samples behind them.
python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[4:8] = bytes(4); i = d.find(b"data"); d[i + 4:i + 8] = bytes(4); open(sys.argv[2], "wb").write(d)' \
  "$seeds/raw/engine.wav" "$seeds/raw/unfinished.wav"
with_options 00 "$seeds/raw/unfinished.wav" "$seeds/wav_fuzz/unfinished.wav"
# Short MP3 seeds: an MP3 input costs what its frames cost to decode, once per pass.
sox -n -r 22050 -c 1 -b 16 "$seeds/raw/mono22.wav" synth 0.1 sine 440
lame --quiet -b 32 "$seeds/raw/mono22.wav" "$seeds/raw/mono22.mp3"
# Two rates joined in one file: the decoder changes its converter at the join.
sox -n -r 48000 -c 2 -b 16 "$seeds/raw/stereo48.wav" synth 0.05 sine 440
lame --quiet -b 64 "$seeds/raw/stereo48.wav" "$seeds/raw/stereo48.mp3"
cat "$seeds/raw/mono22.mp3" "$seeds/raw/stereo48.mp3" > "$seeds/raw/joined.mp3"
with_options 00 "$seeds/raw/mono22.mp3" "$seeds/mp3_fuzz/mono22.mp3"
with_options 03 "$seeds/raw/joined.mp3" "$seeds/mp3_fuzz/joined-loop-restart.mp3"
# Behind an ID3v2 tag (ten-byte header, a synchsafe size of 20: a text frame and padding).
{ printf 'ID3\x04\x00\x00\x00\x00\x00\x14TIT2\x00\x00\x00\x05\x00\x00\x03Rain\x00\x00\x00\x00\x00'; cat "$seeds/raw/mono22.mp3"; } \
  > "$seeds/raw/tagged.mp3"
with_options 00 "$seeds/raw/tagged.mp3" "$seeds/mp3_fuzz/tagged.mp3"
printf '[sys]\nactiveEffect=1\nlang=en\npicSize=64x32\n[stream]\nbuffSizeMs=20\nbuffsN=10\n[effects]\neff_0=Robot\n[backsound_0]\nfile=rain.wav\nvolume=80\n[emotics]\nnum=1\nname_0=Laugh\nfile_0=fun\\laugh.wav\n[monitors]\nmonitorOn=1\nlisten=always\n[Shortcuts]\nkey_0=Ctrl+Alt+1\n' \
  > "$seeds/config_ini_fuzz/config.ini"
printf '[sys]\nnumEffects=2\n[veff_0]\nname=Robot\npic=robot\n[veff_0_effect]\nvst=Bravulon\nnumParams=3\nparam_0=0.5\nparam_2=1\n[veff_1]\nname="Deep voice"\n[veff_1_filter]\nvst=DELAY\nnumParams=1\nparam_0=0.25\n' \
  > "$seeds/voiceeffects_ini_fuzz/voiceeffects.ini"
cp "$seeds/config_ini_fuzz/config.ini" "$seeds/voiceeffects_ini_fuzz/voiceeffects.ini" "$seeds/ini_fuzz/"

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
# Run-length pictures with every escape (runs, literal blocks, end of line, moves, end of
# bitmap), and the OS/2 form's 12-byte core header with 3-byte colour entries.
def rle(width, height, bits, table, data):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 1 if bits == 8 else 2, len(data), 2835, 2835,
                       len(table) // 4, 0)
    body = info + table + data
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 14 + 40 + len(table)) + body
def core(width, height, bits, table):
    stride = (width * bits + 31) // 32 * 4
    pixels = bytes((i * 37) & 0xFF for i in range(stride * height))
    body = struct.pack("<IHHHH", 12, width, height, 1, bits) + table + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 14 + 12 + len(table)) + body
seeds["rle8.bmp"] = rle(8, 4, 8, grey(4), bytes([3, 1, 0, 4, 2, 3, 1, 2, 1, 3, 0, 0, 0, 2, 2, 1, 4, 2,
                                                  0, 0, 8, 1, 0, 1]))
seeds["rle4.bmp"] = rle(9, 3, 4, grey(16), bytes([9, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 2, 2, 1,
                                                   2, 0xAB, 0, 0, 0, 1]))
colours3 = lambda n: b"".join(struct.pack("<BBB", i, 255 - i, i // 2) for i in range(n))
seeds.update({"core1.bmp": core(9, 3, 1, colours3(2)), "core4.bmp": core(5, 2, 4, colours3(16)),
              "core8.bmp": core(4, 4, 8, colours3(256)), "core24.bmp": core(5, 3, 24, b"")})
for name, data in seeds.items():
    open(f"{sys.argv[1]}/bmp_fuzz/{name}", "wb").write(data)
rects = [(0, 0, 10, 2), (2, 2, 8, 4), (0, 4, 10, 9)]
region = struct.pack("<IIII", 32, 1, len(rects), 16 * len(rects)) + struct.pack("<iiii", 0, 0, 10, 9)
region += b"".join(struct.pack("<iiii", *r) for r in rects)
open(f"{sys.argv[1]}/region_fuzz/three.rgn", "wb").write(region)
PY

# The whole skin starts from the default skin, whose pictures lie beside it.
if [ -f "$build/stage/skins/english/Default.sdf" ]; then
  cp "$build/stage/skins/english/Default.sdf" "$seeds/skin_fuzz/"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  echo "== $target (${seconds} s)"
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/$target-" "$corpus" "$seeds/$target" \
      >"$build/$target.log" 2>&1; then
    tail -n 60 "$build/$target.log"
    status=1
  else
    awk '/^stat::number_of_executed_units/ { runs = $2 } /^Done/ { print } END {
      if (runs) printf "%d executions, %d per second\n", runs, runs / '"$seconds"' }' "$build/$target.log"
  fi
done
exit $status
