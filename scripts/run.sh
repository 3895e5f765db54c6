#!/usr/bin/env bash
# Installs what is missing, builds the program folder (build/stage) and starts Vocilex from it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --product
stage=$PWD/build/stage

if [ -x "$stage/Vocilex" ]; then
  exec "$stage/Vocilex" "$@"
fi

echo "The GUI program Vocilex does not exist yet; starting the voice service VocilexServer."
echo "It creates the virtual microphone \"Vocilex Microphone\" and passes your microphone to it."
echo "Its log: $stage/vcx_srv.log"
echo "It answers on the session bus as org.vocilex.Server, object /VocilexControl."
echo "Press Ctrl+C to stop it."
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && pactl info >/dev/null 2>&1; then
  # Let D-Bus start the service again on the first call after it has stopped.
  "$stage/VocilexServer" /RegServer
  exec "$stage/VocilexServer"
fi
echo "No desktop session bus or sound server was found: running beside private ones instead."
# Inside the private servers' environment: tell how to reach them from another terminal.
exec scripts/with-test-servers.sh bash -c '
  echo "Reach it from another terminal with:"
  echo "  export DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
  echo "  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native"
  echo "for example: gdbus introspect --session --dest org.vocilex.Server --object-path /VocilexControl"
  exec "$0"' "$stage/VocilexServer"
