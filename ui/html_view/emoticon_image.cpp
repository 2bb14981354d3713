#include "ui/html_view/emoticon_image.h"

#include <algorithm>
#include <cmath>

namespace quillo::ui {

QImage EmoticonImage(const EmoticonPicture& picture, qreal device_pixel_ratio) {
    const int32_t wanted =
        std::clamp(static_cast<int32_t>(std::ceil(device_pixel_ratio - 0.01)), 1, kEmoticonScales);
    const std::span<const uint8_t> bytes = EmoticonPng(picture, wanted);
    QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "PNG");
    // The drawing found may be a smaller one: its ratio is what it measures against 16x16.
    if (!image.isNull() && picture.width > 0) {
        image.setDevicePixelRatio(static_cast<qreal>(image.width()) / picture.width);
    }
    return image;
}

}  // namespace quillo::ui
