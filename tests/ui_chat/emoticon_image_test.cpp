// Emoticons are drawn for the screen's pixels per point: every face at 1x, 2x and 3x, each
// taking 16x16 points.
#include "ui/html_view/emoticon_image.h"

#include <gtest/gtest.h>

namespace quillo::ui {
namespace {

TEST(EmoticonImageTest, EveryFaceHasADrawingForEachScale) {
    const std::span<const EmoticonPicture> pictures = EmoticonPictures();
    for (int32_t id = 0; id < kEmoticonFaceCount; ++id) {
        const EmoticonPicture& picture = pictures[static_cast<size_t>(id)];
        SCOPED_TRACE(id);
        for (int32_t scale = 1; scale <= kEmoticonScales; ++scale) {
            EXPECT_NE(EmoticonPng(picture, scale).data(),
                      scale == 1 ? nullptr : picture.png.data());
            const QImage image = EmoticonImage(picture, scale);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(16, 16) * scale);
            EXPECT_EQ(image.devicePixelRatio(), scale);
            EXPECT_EQ(image.deviceIndependentSize(), QSizeF(16, 16));
        }
        // Between the drawn ratios the next larger drawing serves.
        EXPECT_EQ(EmoticonImage(picture, 1.25).devicePixelRatio(), 2);
        EXPECT_EQ(EmoticonImage(picture, 4).devicePixelRatio(), 3);
    }
    // The empty bitmap has only its 1x1 drawing.
    const EmoticonPicture& empty = pictures[kEmptyBitmap];
    EXPECT_EQ(EmoticonPng(empty, 2).data(), empty.png.data());
    EXPECT_EQ(EmoticonImage(empty, 2).size(), QSize(1, 1));
}

}  // namespace
}  // namespace quillo::ui
