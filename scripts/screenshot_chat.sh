#!/usr/bin/env bash
# Pictures of the contact list with groups, the status pop-up, the chat window in compose and
# list mode and the emoticon picker, drawn on Qt's offscreen platform by the chat tests.
# Usage: scripts/screenshot_chat.sh [BUILD_DIR [OUT_DIR]]; the pictures go to OUT_DIR (default
# BUILD_DIR/screenshots).
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots}
cmake --build "$build" --target quillo_ui_chat_tests -j "$(nproc)" >/dev/null
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen QUILLO_SCREENSHOT_DIR="$(cd "$out" && pwd)" \
  "$build/tests/ui_chat/quillo_ui_chat_tests" --gtest_filter='ChatScreenshotTest.*' --gtest_brief=1
ls -1 "$out"/contact_list_*.png "$out"/chat_*.png
