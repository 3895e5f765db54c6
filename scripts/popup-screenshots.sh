#!/usr/bin/env bash
# Takes docs/screenshots/popup-effect-menu.png, popup-message-box.png, popup-file-dialog.png,
# popup-picture-import.png and wizard-device-list.png: what opens over the windows, in the program's look, on an X server of
# its own beside the private bus and sound servers (the main window on the staged content).
#   scripts/popup-screenshots.sh            (after scripts/build.sh and building popupshots)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
if [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c "GUI_DISPLAY=\$DISPLAY scripts/with-test-servers.sh $repo/scripts/popup-screenshots.sh --inside"
fi
export DISPLAY=$GUI_DISPLAY
. scripts/gui-session.sh
gui_session_home
LANGUAGE=en build/tools/popupshots/popupshots "$repo/docs/screenshots"
