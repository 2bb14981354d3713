// The program's pictures are built in, 16x16, found by their numbers, and distinct.
#include "platform/qt/program_icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <set>

namespace quillo::platform {
namespace {

TEST(ProgramIconsTest, EveryNumberedPictureIsThere) {
    for (int id = kFirstProgramIcon; id <= kLastProgramIcon; ++id) {
        SCOPED_TRACE(id);
        const QPixmap pixmap = ProgramPixmap(id);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(kProgramImageSize, kProgramImageSize));
        EXPECT_FALSE(ProgramIcon(id).isNull());
    }
    for (int id = kFirstProgramBitmap; id <= kLastProgramBitmap; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ProgramPixmap(id).size(), QSize(kProgramImageSize, kProgramImageSize));
    }
}

// Screens with more pixels per point get drawings of their own, not the 16x16 picture blown up.
TEST(ProgramIconsTest, EveryPictureIsDrawnAtTwiceAndThreeTimesTheSize) {
    for (int id = kFirstProgramIcon; id <= kLastProgramBitmap - 1; ++id) {
        if (id > kLastProgramIcon && id < kFirstProgramBitmap) continue;
        SCOPED_TRACE(id);
        const QImage base = ProgramPixmap(id, 1).toImage();
        for (int scale = 2; scale <= kProgramImageScales; ++scale) {
            const QPixmap pixmap = ProgramPixmap(id, scale);
            ASSERT_EQ(pixmap.size(), QSize(kProgramImageSize, kProgramImageSize) * scale);
            EXPECT_EQ(pixmap.devicePixelRatio(), scale);
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(kProgramImageSize, kProgramImageSize));
            EXPECT_NE(pixmap.toImage().convertToFormat(QImage::Format_RGBA8888),
                      base.scaled(pixmap.size()).convertToFormat(QImage::Format_RGBA8888));
        }
        const QList<QSize> sizes = ProgramIcon(id).availableSizes();
        EXPECT_EQ(sizes.size(), kProgramImageScales);
        EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    }
    // The list's shared mask exists at 16x16 only; other ratios get that one.
    EXPECT_EQ(ProgramPixmap(kLastProgramBitmap, 2).size(),
              QSize(kProgramImageSize, kProgramImageSize));
    EXPECT_EQ(ProgramPixmap(231, 1.5).devicePixelRatio(), 2);
}

TEST(ProgramIconsTest, OtherNumbersHaveNone) {
    for (int id : {0, 229, 277, 279, 297, -230}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(ProgramImagePath(id).isEmpty());
        EXPECT_TRUE(ProgramPixmap(id).isNull());
        EXPECT_TRUE(ProgramIcon(id).isNull());
    }
}

// Each status of each service, and each group image, looks different from all the others.
TEST(ProgramIconsTest, StatusIconsAndGroupImagesAreDistinct) {
    std::set<int> used;
    for (int id = 230; id <= 260; ++id) used.insert(id);
    for (int id = 270; id <= 275; ++id) used.insert(id);
    const int groups[] = {280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 294, 295};
    used.insert(std::begin(groups), std::end(groups));
    std::set<QByteArray> looks;
    for (int id : used) {
        const QImage image = ProgramPixmap(id).toImage().convertToFormat(QImage::Format_RGBA8888);
        const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()),
                                static_cast<qsizetype>(image.sizeInBytes()));
        EXPECT_TRUE(looks.insert(pixels).second) << id;
    }
}

}  // namespace
}  // namespace quillo::platform
