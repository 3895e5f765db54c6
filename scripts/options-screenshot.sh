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
. scripts/gui-session.sh
gui_session_home "[Shortcuts]\nVoiceEffect1=Ctrl+Shift+F9\nVoiceEffect2=Ctrl+Shift+F10\nListen=Ctrl+Shift+L\nStop=Ctrl+Shift+S\nBackSound1_VolAdd=Ctrl+Num +\nBackSound1_VolSub=Ctrl+Num -\n"
# The recording folder a user would have chosen.
sed -i "s|^wizard=1$|wizard=1\nrecFolder=/home/user/Recordings|" "$home/config.ini"
gui_session_start
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 684)) $((Y + 376)) click 1   # Options
sheet=$(wait_window '^Options$')
sleep 1
for page in "${pages[@]}"; do
  xdotool key "${page%%:*}"
  sleep 0.8
  import -window "$sheet" "$repo/docs/screenshots/${page#*:}.png"
done
kill $gui
wait $gui 2>/dev/null || true
