#!/usr/bin/env bash
# Pictures of the main window, a chat with two conversations, the account dialog and the options
# dialog in the desktop and the compact layout, in English and in Russian, at scale 1 and 2,
# drawn on Qt's offscreen platform by the window tests. Usage: scripts/screenshot_desktop.sh
# [BUILD_DIR [OUT_DIR]]; the pictures go to OUT_DIR (default BUILD_DIR/screenshots) as
# NAME_LAYOUT_LANGUAGE@SCALEx.png.
set -euo pipefail
build=${1:-build}
out=${2:-$build/screenshots}
cmake --build "$build" --target quillo_ui_chat_tests -j "$(nproc)" >/dev/null
mkdir -p "$out"
for scale in 1 2; do
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale QUILLO_SCREENSHOT_DIR="$(cd "$out" && pwd)" \
    "$build/tests/ui_chat/quillo_ui_chat_tests" --gtest_filter='Layouts/DesktopScreenshotTest.*' \
    --gtest_brief=1
done
ls -1 "$out"/*@[12]x.png
