// Dialog units to pixels. A horizontal dialog unit is a quarter of the font's average character
// width, a vertical one an eighth of its line height, so templates scale with the font.
#pragma once

#include <QFont>
#include <QRect>

#include "lang/resource_views.h"

namespace quillo::platform {

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect ToPixels(const lang::DialogRect& rect) const;

    int BaseX() const { return base_x_; }
    int BaseY() const { return base_y_; }

  private:
    int base_x_;
    int base_y_;
};

}  // namespace quillo::platform
