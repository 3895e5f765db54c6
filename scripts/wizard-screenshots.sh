#!/usr/bin/env bash
# Takes docs/screenshots/wizard-*.png: the first-start wizard's pages, drawn on Qt's offscreen
# platform by its sound-server test against the private servers (a tone on the test
# microphone, the test sound on the test speaker).
#   scripts/wizard-screenshots.sh            (after scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/screenshots
VOCILEX_SCREENSHOT_DIR=$PWD/docs/screenshots \
  scripts/with-test-servers.sh build/gui/options/wizard/gui_wizard_sound_server_tests \
  --gtest_filter='*OneMicrophone*:*TwoMicrophones*'
