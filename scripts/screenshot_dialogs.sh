#!/usr/bin/env bash
# Pictures of the messenger's dialogs (account, options, add contact, custom statuses, sounds,
# about) in English and in Russian, drawn on Qt's offscreen platform by the dialog tests.
# Usage: scripts/screenshot_dialogs.sh [BUILD_DIR [OUT_DIR]]; the pictures go to OUT_DIR
# (default BUILD_DIR/screenshots).
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots}
cmake --build "$build" --target quillo_ui_dialogs_tests -j "$(nproc)" >/dev/null
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen QUILLO_SCREENSHOT_DIR="$(cd "$out" && pwd)" \
  "$build/tests/ui_dialogs/quillo_ui_dialogs_tests" --gtest_filter='Languages/DialogScreenshotTest.*' \
  --gtest_brief=1
ls -1 "$out"/*.png
