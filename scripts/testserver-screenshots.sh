#!/usr/bin/env bash
# Takes docs/screenshots/testserver-*.png: the effect test server's editor dialog with a
# plug-in's own editor and with the generic parameter panel, and its box about a plug-in that
# faults while loading, grabbed from the private X servers of their tests.
#   scripts/testserver-screenshots.sh            (after scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs/screenshots
VOCILEX_SCREENSHOT_DIR=$PWD/docs/screenshots \
  scripts/with-test-servers.sh build/testserver/testserver_editor_tests --gtest_filter='*TheXServerShowsTheWholeDialog*'
VOCILEX_SCREENSHOT_DIR=$PWD/docs/screenshots \
  scripts/with-test-servers.sh build/testserver/e2e/testserver_gui_e2e_tests \
  --gtest_filter='*EveryLoadFaultShowsItsBoxInTheProgramsDarkLook*'
