// Where the status bar draws the six service icons (ICQ, AOL, MSN, Yahoo, Jabber, Google Talk):
// with W = bar width - 96, icon i (0 to 5) stands at x = W/7 + (W/7 + 16) * i and
// y = (bar height - 16) / 2, 16 by 16 pixels (integer division throughout).
#pragma once

#include <QRect>

namespace quillo::ui {

inline constexpr int kStatusIconSize = 16;

QRect StatusIconRect(int bar_width, int bar_height, int index);

}  // namespace quillo::ui
