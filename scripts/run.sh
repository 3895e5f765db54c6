#!/usr/bin/env bash
# Installs what is missing, builds the program folder (build/stage) and starts Vocilex from it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
stage=$PWD/build/stage

if [ -x "$stage/Vocilex" ]; then
  exec "$stage/Vocilex" "$@"
fi

echo "The GUI program Vocilex does not exist yet; starting the voice service VocilexServer."
echo "It creates the virtual microphone \"Vocilex Microphone\" and passes your microphone to it."
echo "Press Ctrl+C to stop it."
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && pactl info >/dev/null 2>&1; then
  # Let D-Bus start the service again on the first call after it has stopped.
  "$stage/VocilexServer" /RegServer
  exec "$stage/VocilexServer"
fi
echo "No desktop session bus or sound server was found: running beside private ones instead."
exec scripts/with-test-servers.sh "$stage/VocilexServer"
