#!/usr/bin/env bash
# What the monitor device costs the sound server while monitoring is off.
#   scripts/with-test-servers.sh tools/monitor_cost/vocilex-monitor-cost.sh [VocilexServer [seconds]]
# Starts the service with a client connected (a GUI's CliStart) and monitoring switched off
# (MonitorSet false), then samples the monitor device's thread in the sound server (the
# "Test Speaker" null sink: wake-ups = voluntary context switches, and CPU time) for
# <seconds> (5); then switches monitoring on, times the call (the service opens the playback
# inside it) and checks that a playback plays on that sink. PulseAudio only.
set -euo pipefail
server=${1:-build/stage/VocilexServer}
seconds=${2:-5}
home=$(mktemp -d)
printf '[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n[monitors]\nmonitorOn=1\nmonitorVol=100\n' >"$home/config.ini"
VOCILEX_HOME=$home "$server" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$home"' EXIT
call() { dbus-send --session --print-reply --dest=org.vocilex.Server /VocilexControl org.vocilex.IVocilexControl."$@" >/dev/null; }
for _ in $(seq 100); do call IsOpen 2>/dev/null && break; sleep 0.1; done
call CliStart
call MonitorSet boolean:false
sleep 2
# This session's sound server: the one started with our runtime folder.
for p in $(pgrep -u "$(id -u)" -x pulseaudio); do
  tr '\0' '\n' </proc/"$p"/environ 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && pa=$p
done
# The sinks' threads are started in the order their modules were loaded: the speaker's first.
thread=/proc/$pa/task/$(grep -l '^null-sink' /proc/"$pa"/task/*/comm | awk -F/ '{ print $5 }' | sort -n | head -1)
sample() { echo "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$thread"/status) $(awk '{print $14 + $15}' "$thread"/stat)"; }
read -r w0 c0 < <(sample); sleep "$seconds"; read -r w1 c1 < <(sample)
sink=$(pactl list sinks short | awk '$2 == "test_speaker" { print $1, $NF }')
awk -v w=$((w1 - w0)) -v c=$((c1 - c0)) -v s="$seconds" -v hz="$(getconf CLK_TCK)" -v sink="$sink" \
  'BEGIN { printf "monitoring off: speaker thread %.0f wake-ups/s, %.1f ms/s; sink %s\n", w / s, c * 1000 / hz / s, sink }'
index=${sink%% *}
# The service opens the playback inside the call; dbus-send's own start is in both figures.
start=$(date +%s%N)
call MonitorSet boolean:true
took=$(( ($(date +%s%N) - start) / 1000000 ))
pactl list sink-inputs short | awk -v i="$index" '$2 == i { found = 1 } END { exit !found }' && playing=yes || playing=no
echo "monitoring on: MonitorSet(true) answered after $took ms; a playback on the speaker: $playing"
