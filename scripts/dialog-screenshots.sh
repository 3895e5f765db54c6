#!/usr/bin/env bash
# Takes docs/screenshots/picture-chooser.png, about-box.png, options-voice-effects.png and
# options-voice-effects-testing.png: the dialogs drawn on the staged starter content, on an X
# server of its own beside the private bus and sound servers.
#   scripts/dialog-screenshots.sh            (after building options_dialog_shots and the stage)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
if [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c "GUI_DISPLAY=\$DISPLAY scripts/with-test-servers.sh $repo/scripts/dialog-screenshots.sh --inside"
fi
export DISPLAY=$GUI_DISPLAY
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for folder in pictures Effects Filters Equalizers; do cp -r build/stage/$folder "$home/"; done
cp resources/starter/voiceeffects.ini "$home/"
{ cat resources/starter/config.ini; printf '\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n'; } > "$home/config.ini"
VOCILEX_HOME=$home LANGUAGE=en build/gui/options/effects_page/options_dialog_shots "$repo/docs/screenshots"
