/*
 * Places each icon by integer arithmetic on the bar's size alone, keeping no state between calls.
 */
#include "ui/main_window/status_icon_layout.h"

namespace quillo::ui {

namespace {

constexpr int kReservedWidth = 96;
constexpr int kColumns = 7;

}  // namespace

QRect StatusIconRect(int bar_width, int bar_height, int index) {
    const int w = bar_width - kReservedWidth;
    // A 796 pixel bar leaves 700, so the gap is 100: icon 0 starts at 100, icon 1 at 216.
    const int x = w / kColumns + (w / kColumns + kStatusIconSize) * index;
    const int y = (bar_height - kStatusIconSize) / 2;
    return QRect(x, y, kStatusIconSize, kStatusIconSize);
}

}  // namespace quillo::ui
