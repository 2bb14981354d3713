// An emoticon picture as Qt draws it: the drawing for a device-pixel ratio (1x, 2x or 3x),
// marked with its ratio so that it takes its 16x16 points on screen.
#pragma once

#include <QImage>

#include "presentation/emoticon_picture.h"

namespace quillo::ui {

// Null when the picture's bytes do not decode.
QImage EmoticonImage(const EmoticonPicture& picture, qreal device_pixel_ratio);

}  // namespace quillo::ui
