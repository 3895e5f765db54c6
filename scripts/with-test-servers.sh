#!/usr/bin/env bash
# Runs a command beside a private session D-Bus and a private sound server, in a private
# home and runtime folder, and stops both afterwards. The sound server starts with no real
# device: a "Test Speaker" null sink and a "Test Microphone" (a remapped source fed by the
# "Test Microphone Feed" null sink; play into the feed to speak into the microphone).
#
#   scripts/with-test-servers.sh [--pipewire] command [args...]
#
# --pipewire runs pipewire + wireplumber + pipewire-pulse instead of pulseaudio.
set -euo pipefail

server=pulseaudio
if [ "${1:-}" = "--pipewire" ]; then server=pipewire; shift; fi
[ "$#" -gt 0 ] || { echo "usage: $0 [--pipewire] command [args...]" >&2; exit 2; }

root=$(mktemp -d /tmp/vocilex-test.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

export HOME=$root/home
export XDG_RUNTIME_DIR=$root/run
export XDG_CONFIG_HOME=$HOME/.config
export XDG_DATA_HOME=$HOME/.local/share
export XDG_STATE_HOME=$HOME/.local/state
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
unset PULSE_SERVER DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/dbus-1/services" "$XDG_STATE_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

dbus-daemon --session --nofork 2>/dev/null --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"

wait_for() { # path seconds
  local i
  for ((i = 0; i < $2 * 20; i++)); do [ -e "$1" ] && return 0; sleep 0.05; done
  echo "with-test-servers: $1 did not appear" >&2; return 1
}
wait_for "$XDG_RUNTIME_DIR/bus" 10

if [ "$server" = pulseaudio ]; then
  cat > "$root/default.pa" <<'PA'
load-module module-native-protocol-unix
load-module module-always-sink
PA
  pulseaudio -n -F "$root/default.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target="file:$root/pulse.log" 2>/dev/null &
  pids+=($!)
else
  pipewire >"$root/pipewire.log" 2>&1 &
  pids+=($!)
  wait_for "$XDG_RUNTIME_DIR/pipewire-0" 10
  wireplumber >"$root/wireplumber.log" 2>&1 &
  pids+=($!)
  pipewire-pulse >"$root/pipewire-pulse.log" 2>&1 &
  pids+=($!)
fi
wait_for "$XDG_RUNTIME_DIR/pulse/native" 15
for ((i = 0; i < 100; i++)); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

# pipewire-pulse answers before it can load modules on a busy machine ("Failure: Not
# supported"): a load is tried again for up to 10 s.
load_module() {
  local i
  for ((i = 0; i < 100; i++)); do
    pactl load-module "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  pactl load-module "$@" >/dev/null
}
load_module module-null-sink sink_name=test_speaker \
  "sink_properties=\"device.description='Test Speaker'\""
load_module module-null-sink sink_name=test_microphone_feed \
  "sink_properties=\"device.description='Test Microphone Feed'\""
load_module module-remap-source source_name=test_microphone master=test_microphone_feed.monitor \
  "source_properties=\"device.description='Test Microphone'\""
pactl set-default-sink test_speaker
pactl set-default-source test_microphone

export VOCILEX_TEST_SOUND_SERVER=$server
set +e
"$@"
status=$?
set -e
exit $status
