# Sourced by the screenshot scripts, inside scripts/with-test-servers.sh with DISPLAY set: a
# program folder of its own with the staged content and the starter files, the service
# and the effect test server registered for bus activation in that folder, and helpers for the staged Vocilex.
#   gui_session_home [extra config.ini text]   sets $home (removed at exit)
#   gui_session_start                         starts Vocilex ($gui) and waits for its window
#   wait_window NAME-REGEX                    echoes the id of the visible window

gui_session_home() {
  home=$(mktemp -d)
  # Services started by the bus may still write their logs while the folder goes.
  trap 'rm -rf "$home" 2>/dev/null || true' EXIT
  for folder in skins pictures Effects Filters backsounds emoticsounds help; do cp -r build/stage/$folder "$home/"; done
  cp resources/starter/voiceeffects.ini "$home/"
  { cat resources/starter/config.ini; printf '\n[sys]\nwizard=1\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n'; printf '%b' "${1:-}"; } > "$home/config.ini"
  export VOCILEX_HOME=$home
  build/stage/VocilexServer /RegServer
  # The effect test server, as an installed copy has it: the voice effects page uses it.
  build/stage/VocilexTstSrv /RegServer
  # The service started by the bus must use the same program folder.
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.UpdateActivationEnvironment "{'VOCILEX_HOME': '$home'}" >/dev/null
}

wait_window() {
  local id=""
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  echo "$id"
}

gui_session_start() {
  build/stage/Vocilex &
  gui=$!
  window=$(wait_window '^Vocilex$')
  sleep 2
}
