#!/usr/bin/env bash
# Takes screenshots of options pages: the staged Vocilex on its own X server beside the
# private servers, the Options sheet opened from the main window, each page chosen by the
# mnemonic of its tab and saved as docs/screenshots/<name>.png.
#   scripts/options-screenshot.sh                       (the shortcut keys and general pages)
#   scripts/options-screenshot.sh alt+k:options-shortcut-keys ...
# after scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
if [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c "GUI_DISPLAY=\$DISPLAY scripts/with-test-servers.sh $repo/scripts/options-screenshot.sh --inside $*"
fi
shift
pages=("$@")
[ ${#pages[@]} -gt 0 ] || pages=(alt+k:options-shortcut-keys alt+g:options-general)
export DISPLAY=$GUI_DISPLAY
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for folder in skins pictures Effects backsounds emoticsounds help; do cp -r build/stage/$folder "$home/"; done
cp resources/starter/voiceeffects.ini "$home/"
{
  cat resources/starter/config.ini
  printf '\n[sys]\nwizard=1\nrecFolder=%s/Recordings\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n' "$HOME"
  printf '[Shortcuts]\nVoiceEffect1=Ctrl+Shift+F9\nVoiceEffect2=Ctrl+Shift+F10\nListen=Ctrl+Shift+L\nStop=Ctrl+Shift+S\n'
  printf 'BackSound1_VolAdd=Ctrl+Num +\nBackSound1_VolSub=Ctrl+Num -\n'
} > "$home/config.ini"
export VOCILEX_HOME=$home
build/stage/VocilexServer /RegServer
gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
  -m org.freedesktop.DBus.UpdateActivationEnvironment "{'VOCILEX_HOME': '$home'}" >/dev/null
build/stage/Vocilex &
gui=$!
for _ in $(seq 50); do
  window=$(xdotool search --onlyvisible --name '^Vocilex$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 684)) $((Y + 376)) click 1   # Options
for _ in $(seq 50); do
  sheet=$(xdotool search --onlyvisible --name '^Options$' 2>/dev/null | head -1 || true)
  [ -n "$sheet" ] && break
  sleep 0.2
done
sleep 1
for page in "${pages[@]}"; do
  xdotool key "${page%%:*}"
  sleep 0.8
  import -window "$sheet" "$repo/docs/screenshots/${page#*:}.png"
done
kill $gui
wait $gui 2>/dev/null || true
