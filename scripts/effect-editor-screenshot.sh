#!/usr/bin/env bash
# Takes docs/screenshots/effect-editor.png: the effect editor with the effect and filter
# plug-ins' editor windows beside it, as the effect editor's road test leaves it (own Xvfb,
# real test server, private sound server).
#   scripts/effect-editor-screenshot.sh        (after scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target effect_editor_road_tests
scripts/with-test-servers.sh ctest --test-dir build -R EffectEditorRoadTest --output-on-failure
cp build/screenshots/effect-editor.png docs/screenshots/effect-editor.png
