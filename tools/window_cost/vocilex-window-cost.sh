#!/usr/bin/env bash
# The main window's cost at rest: CPU time (utime + stime of /proc/<pid>/stat) and wake-ups
# (voluntary context switches of all threads) per second of the staged Vocilex and of the
# service beside it, and the CPU time the sound server and the session bus spend meanwhile, on
# an X server of its own beside the private servers, in four states: visible with a silent
# microphone, visible with a voice on the test microphone, after the window's Minimize button
# without a tray (the window minimises), and after it with a tray (the window hides into it).
#   tools/window_cost/vocilex-window-cost.sh [Vocilex program [VocilexServer program]]
# VOCILEX_COST_SECONDS sets the seconds per state (30). Another program pair compares builds.
# The tray is trayer's (scripts/install-deps.sh --test installs it); without it that state is
# left out.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
if [ "${1:-}" != "--inside" ]; then
  gui_program=$(realpath "${1:-build/stage/Vocilex}")
  service_program=$(realpath "${2:-build/stage/VocilexServer}")
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c "GUI_DISPLAY=\$DISPLAY GUI_PROGRAM=$gui_program \
    SERVICE_PROGRAM=$service_program scripts/with-test-servers.sh $repo/tools/window_cost/vocilex-window-cost.sh --inside"
fi
export DISPLAY=$GUI_DISPLAY
seconds=${VOCILEX_COST_SECONDS:-30}
. scripts/gui-session.sh
gui_session_home
if [ "$SERVICE_PROGRAM" != "$repo/build/stage/VocilexServer" ]; then
  # The bus starts the registered program: the other build's service in its place.
  cp "$SERVICE_PROGRAM" "$home/VocilexServer"
  (cd "$home" && ./VocilexServer /RegServer)
fi

gui=""
window=""
tray=""
trap 'kill $gui $tray 2>/dev/null || true; rm -rf "$home" 2>/dev/null || true' EXIT
start_window() {
  "$GUI_PROGRAM" &
  gui=$!
  window=$(wait_window '^Vocilex$')
  [ -n "$window" ] || { echo "no window" >&2; exit 1; }
}
# The window's own Minimize button (the default skin's): into the tray, or minimised where
# there is no tray.
press_minimize() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 696)) $((Y + 22)) click 1
  sleep 1
}

start_window
# The service of this program folder, once the window has started it.
service=""
for _ in $(seq 100); do
  for dir in /proc/[0-9]*; do
    [ "$(cat "$dir/comm" 2>/dev/null)" = VocilexServer ] || continue
    tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qx "VOCILEX_HOME=$home" && service=${dir#/proc/}
  done
  [ -n "$service" ] && break
  sleep 0.1
done
[ -n "$service" ] || { echo "no service" >&2; exit 1; }
# The sound server's processes and the session bus of this runtime folder.
others=()
for dir in /proc/[0-9]*; do
  case "$(cat "$dir/comm" 2>/dev/null)" in
    pulseaudio | pipewire | pipewire-pulse | wireplumber | dbus-daemon) ;;
    *) continue ;;
  esac
  tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && others+=("${dir#/proc/}")
done
sleep 3  # connected and settled

ticks=$(getconf CLK_TCK)
cpu_ms() { # pid...
  local pid stat rest total=0
  for pid in "$@"; do
    read -r stat <"/proc/$pid/stat" || continue
    rest=${stat##*) }
    set -- $rest
    total=$((total + (${12} + ${13}) * 1000 / ticks))
  done
  echo $total
}
# A thread that ends takes its count with it (Qt ends idle pool threads): a difference below 0
# counts as none.
wakeups() { # pid
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
measure() { # label
  local g0 s0 o0 gw0 sw0 start end
  g0=$(cpu_ms $gui); s0=$(cpu_ms $service); o0=$(cpu_ms "${others[@]}"); gw0=$(wakeups $gui); sw0=$(wakeups $service)
  start=$(date +%s.%N)
  sleep "$seconds"
  end=$(date +%s.%N)
  awk -v label="$1" -v t="$(echo "$end - $start" | bc)" -v g="$(($(cpu_ms $gui) - g0))" \
    -v s="$(($(cpu_ms $service) - s0))" -v o="$(($(cpu_ms "${others[@]}") - o0))" \
    -v gw="$(($(wakeups $gui) - gw0))" -v sw="$(($(wakeups $service) - sw0))" \
    -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { printf "%-22s window %5.1f ms/s %4.0f wake-ups/s  service %5.1f ms/s %4.0f wake-ups/s  sound server + bus %5.1f ms/s  load %s\n",
             label, g / t, (gw > 0 ? gw : 0) / t, s / t, (sw > 0 ? sw : 0) / t, o / t, load }'
}

measure "visible, no voice"
sox -n -r 44100 -c 1 -b 16 "$home/voice.wav" synth "$((seconds + 2))" sine 180 sine 360 sine 540 remix 1,2,3 tremolo 4 60 gain -2
paplay --device=test_microphone_feed "$home/voice.wav" &
voice=$!
sleep 1
measure "visible, voice"
kill $voice 2>/dev/null || true
wait $voice 2>/dev/null || true
press_minimize
measure "minimised, no voice"

# Into the tray: a window started with a tray beside it.
command -v trayer >/dev/null || { echo "(no trayer: the tray is left out)"; exit 0; }
kill $gui
wait $gui 2>/dev/null || true
trayer --edge bottom --align right --widthtype pixel --width 64 --heighttype pixel --height 24 &
tray=$!
sleep 1
start_window
sleep 3
press_minimize
if xdotool search --onlyvisible --name '^Vocilex$' >/dev/null 2>&1; then
  echo "the window did not hide into the tray" >&2
  exit 1
fi
measure "in the tray, no voice"
