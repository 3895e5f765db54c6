#!/usr/bin/env bash
# Installs what is missing, builds the program folder (build/stage) and starts Vocilex from it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --product
stage=$PWD/build/stage

desktop_servers() { [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && pactl info >/dev/null 2>&1; }

if [ -n "${DISPLAY:-}" ]; then
  if desktop_servers; then
    # Let D-Bus start the voice service on the window's first call, and again after it stopped;
    # the same for the effect test server the effect editor plays through.
    "$stage/VocilexServer" /RegServer
    "$stage/VocilexTstSrv" /RegServer
    exec "$stage/Vocilex" "$@"
  fi
  echo "No desktop session bus or sound server was found: running Vocilex beside private ones"
  echo "on display $DISPLAY (its microphone is a silent test device)."
  export GUI_DISPLAY=$DISPLAY
  exec scripts/with-test-servers.sh bash -c \
    'export DISPLAY=$GUI_DISPLAY; "$0/VocilexServer" /RegServer && "$0/VocilexTstSrv" /RegServer && exec "$0/Vocilex"' "$stage"
fi

echo "No X display (DISPLAY) was found, so the Vocilex window cannot open; starting the voice"
echo "service VocilexServer alone. It creates the virtual microphone \"Vocilex Microphone\" and"
echo "passes your microphone to it. Its log: $stage/vcx_srv.log"
echo "It answers on the session bus as org.vocilex.Server, object /VocilexControl. Press Ctrl+C to stop it."
if desktop_servers; then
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
