#!/usr/bin/env bash
# Starts and stops VocilexServer a number of times and prints the resident memory of the
# sound server's processes (those of this runtime folder) after each cycle, and its growth
# from the first cycle to the last. Run it beside the private servers:
#
#   scripts/with-test-servers.sh [--pipewire] tools/server_memory/vocilex-server-memory.sh \
#     build/stage/VocilexServer [cycles] [seconds per cycle]
#
# With --plain-clients instead of the program, each cycle runs the sound server's own
# command-line clients with the streams an idle service opens (two recordings, two
# playbacks), so that a growth of the server's own can be told from one the service causes.
set -euo pipefail

server=${1:?usage: $0 path/to/VocilexServer|--plain-clients [cycles] [seconds]}
cycles=${2:-20}
seconds=${3:-2}

home=$(mktemp -d /tmp/vocilex-server-memory.XXXXXX)
trap 'rm -rf "$home"' EXIT
printf '[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n' >"$home/config.ini"

server_pids() {
  local pid
  for pid in $(pgrep -u "$(id -u)" -x 'pulseaudio|pipewire|pipewire-pulse' || true); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"; then
      echo "$pid"
    fi
  done
}

# "name=kB name=kB ..." of the sound server's processes.
resident() {
  local pid line=""
  for pid in $(server_pids); do
    line+="$(cat "/proc/$pid/comm")=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status") "
  done
  echo "$line"
}

echo "before: $(resident)"
first=""
for ((i = 1; i <= cycles; i++)); do
  if [ "$server" = --plain-clients ]; then
    clients=()
    parecord -d test_microphone --rate=44100 --channels=1 --latency-msec=20 /dev/null & clients+=($!)
    parecord -d test_speaker.monitor --rate=44100 --channels=1 --latency-msec=20 /dev/null & clients+=($!)
    pacat -d test_speaker --rate=44100 --channels=1 --latency-msec=50 /dev/zero & clients+=($!)
    pacat -d test_speaker --rate=44100 --channels=1 --latency-msec=50 /dev/zero & clients+=($!)
    sleep "$seconds"
    kill -TERM "${clients[@]}" 2>/dev/null || true
    wait "${clients[@]}" 2>/dev/null || true
  else
    VOCILEX_HOME=$home "$server" >/dev/null 2>&1 &
    pid=$!
    sleep "$seconds"
    if ! kill -TERM "$pid" 2>/dev/null; then
      wait "$pid" && status=0 || status=$?
      echo "cycle $i: the service had ended by itself (exit code $status)"
    fi
    wait "$pid" || true
  fi
  sleep 0.5
  now=$(resident)
  echo "cycle $i: $now"
  [ -n "$first" ] || first=$now
done

# Growth per process from the first cycle's end to the last one's.
for entry in $now; do
  name=${entry%%=*}
  for start in $first; do
    [ "${start%%=*}" = "$name" ] && echo "$name grew $(( ${entry#*=} - ${start#*=} )) kB over cycles 2..$cycles"
  done
done
