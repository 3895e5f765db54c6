#!/usr/bin/env bash
# Takes docs/screenshots/main-window.png: the staged Vocilex on its own X server beside the
# private servers, with the first voice effect on, a background sound playing and a voice-like
# signal on the test microphone for the oscilloscope.
#   scripts/gui-screenshot.sh            (after scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
if [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c "GUI_DISPLAY=\$DISPLAY scripts/with-test-servers.sh $repo/scripts/gui-screenshot.sh --inside"
fi
export DISPLAY=$GUI_DISPLAY
. scripts/gui-session.sh
gui_session_home
gui_session_start
eval "$(xdotool getwindowgeometry --shell "$window")"
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.4; }
click 124 112   # the first voice effect
click 318 90    # the first background sound
# A vowel-like voice on the test microphone feeds the oscilloscope.
sox -n -r 44100 -c 1 -b 16 "$home/voice.wav" synth 8 sine 180 sine 360 sine 540 remix 1,2,3 tremolo 4 60 gain -2
paplay --device=test_microphone_feed "$home/voice.wav" &
sleep 2
click 560 133   # a fun sound plays
xdotool mousemove $((X + 600)) $((Y + 110))   # hover another one
sleep 0.5
import -window "$window" "$repo/docs/screenshots/main-window.png"
kill $gui
wait $gui 2>/dev/null || true
