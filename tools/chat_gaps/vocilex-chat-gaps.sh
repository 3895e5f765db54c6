#!/usr/bin/env bash
# Gaps that chat programs opening and closing their streams cut into the voice.
#   scripts/with-test-servers.sh [--pipewire] tools/chat_gaps/vocilex-chat-gaps.sh \
#     [VocilexServer [seconds [vocilex|other|none]]]
# Starts the service with a client connected (a GUI's CliStart), plays a steady 440 Hz tone into
# the test microphone and records, for <seconds> (40), "Vocilex Microphone", the monitor of the
# sink behind it and the test microphone itself. Meanwhile a chat program's streams come and go
# (at most 300 times): a 0.25 s playback to "Vocilex Output" and a 0.2-0.4 s recording of
# "Vocilex Microphone", two in three overlapping ("vocilex"); the same streams on an unrelated
# null sink, which puts the same load on the machine and the sound server but leaves the service
# alone ("other"); or nothing ("none"). Prints the silences of 20 ms or more in each recording
# (the first 1.5 s left out). Gaps in the monitor as well as in "Vocilex Microphone" come from
# the service's playback running dry; gaps in the test microphone come from the sound server.
# Run the modes interleaved and compare: the gaps move with the machine's load. BUSY=<n> runs n
# programs beside it that keep asking the sound server about its devices, as a desktop's volume
# controls do.
set -euo pipefail
server=${1:-build/stage/VocilexServer}
seconds=${2:-40}
mode=${3:-vocilex}
case $mode in vocilex | other | none) ;; *) echo "mode: vocilex, other or none" >&2; exit 2 ;; esac
home=$(mktemp -d)
printf '[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n[monitors]\nmonitorOn=0\n' >"$home/config.ini"
mkdir -p "$home/emoticsounds" "$home/backsounds"
pids=()
module=$(pactl load-module module-null-sink sink_name=chat_gaps_unrelated)
cleanup() {
  kill "${pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  pactl unload-module "$module" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
for _ in $(seq "${BUSY:-0}"); do
  (while :; do pactl list >/dev/null 2>&1; done) &
  pids+=($!)
done
VOCILEX_HOME=$home "$server" >/dev/null 2>&1 &
pids+=($!)
call() { dbus-send --session --print-reply --dest=org.vocilex.Server /VocilexControl "org.vocilex.IVocilexControl.$1" >/dev/null; }
for _ in $(seq 100); do call IsOpen 2>/dev/null && break; sleep 0.1; done
for _ in $(seq 100); do pactl list short sources | grep -q vocilex_microphone_input && break; sleep 0.1; done
call CliStart
sleep 1
raw=(--raw --rate=44100 --channels=1 --format=s16le)
sox -n -r 44100 -c 1 -b 16 -e signed -t raw - synth $((seconds + 10)) sine 440 vol 0.3 2>/dev/null |
  pacat "${raw[@]}" -d test_microphone_feed --latency-msec=200 &
pids+=($!)
sleep 1
timeout "$seconds" parec -d vocilex_microphone_input "${raw[@]}" --latency-msec=20 >"$home/voice.raw" &
recorder=$!
timeout "$seconds" parec -d vocilex_microphone.monitor "${raw[@]}" --latency-msec=20 >"$home/sink.raw" &
timeout "$seconds" parec -d test_microphone "${raw[@]}" --latency-msec=20 >"$home/microphone.raw" &
sox -n -r 44100 -c 2 -b 16 "$home/chat.wav" synth 0.25 sine 300 vol 0.2 2>/dev/null
sink=vocilex_output source=vocilex_microphone_input
[ "$mode" = other ] && sink=chat_gaps_unrelated source=chat_gaps_unrelated.monitor
load=$(cut -d' ' -f1 /proc/loadavg)
end=$((SECONDS + seconds - 1))
loops=0
while [ "$mode" != none ] && [ $SECONDS -lt $end ] && [ $loops -lt 300 ]; do
  loops=$((loops + 1))
  length=0.$((RANDOM % 3 + 2))
  paplay -d "$sink" "$home/chat.wav" &
  player=$!
  # Every third recording starts after the playback has ended.
  [ $((loops % 3)) -eq 0 ] && wait $player 2>/dev/null
  timeout "$length" parec -d "$source" --raw >/dev/null 2>&1 || true
  wait $player 2>/dev/null || true
  sleep 0.05
done
wait $recorder || true
sleep 0.5
gaps() {
  od -An -v -td2 -w2 "$1" | awk -v rate=44100 '
    BEGIN { skip = rate * 1.5; shortest = rate * 0.020 }
    NR > skip { if ($1 < 64 && $1 > -64) { if (!run) start = NR; run++ }
                else { if (run >= shortest) list = list sprintf(" %.2fs/%.0fms", (start - 1) / rate, run * 1000 / rate); count += run >= shortest; run = 0 } }
    END { if (run >= shortest) { list = list sprintf(" %.2fs/%.0fms", (start - 1) / rate, run * 1000 / rate); count++ }
          printf "%d%s\n", count, list }'
}
echo "mode=$mode loops=$loops load=$load"
echo "Vocilex Microphone gaps: $(gaps "$home/voice.raw")"
echo "its sink's monitor gaps: $(gaps "$home/sink.raw")"
echo "test microphone gaps: $(gaps "$home/microphone.raw")"
