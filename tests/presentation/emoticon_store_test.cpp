/*
 * Checks the built-in emoticon pictures from three sides: their order by id, their lookup by name
 * and their PNG bytes. Ids serve as indexes into the picture list, so order and names have to
 * agree. The image test reads fixed offsets in the PNG header and then compares the embedded bytes
 * with the file in the image folder.
 */
#include "presentation/emoticon_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/presentation/test_text.h"

namespace quillo {
namespace {

using testing::Str;

TEST(EmoticonStore, HoldsThe26PicturesInTableOrder) {
    EmoticonStore store;
    const auto pictures = store.Pictures();
    ASSERT_EQ(pictures.size(), 26u);
    EXPECT_EQ(Str(pictures[kAmusedSmile].name), u"AmusedSmile");
    EXPECT_EQ(Str(pictures[kYawnSmile].name), u"YawnSmile");
    EXPECT_EQ(Str(pictures[kEmptyBitmap].name), u"EmptyBitmap");
    for (int32_t id = 0; id < kEmoticonPictureCount; ++id)
        EXPECT_EQ(Str(pictures[id].name), Str(EmoticonName(id)));
    // One past the last id and a negative id both give an empty name, so an id out of range is not
    // an error.
    EXPECT_TRUE(EmoticonName(kEmoticonPictureCount).IsEmpty());
    EXPECT_TRUE(EmoticonName(-1).IsEmpty());
}

TEST(EmoticonStore, FindsByExactCaseSensitiveName) {
    EmoticonStore store;
    struct Case {
        std::u16string_view name;
        int32_t resource_id;  // 0: not found
    };
    // The shortened name and the one with a trailing space rule out prefix matching and trimming.
    const Case cases[] = {
        {u"AmusedSmile", 13108}, {u"MartiniSmile", 13133},
        {u"WinkSmile", 13130},   {u"EmptyBitmap", 13136},
        {u"amusedsmile", 0},     {u"AmusedSmil", 0},
        {u"AmusedSmile ", 0},    {u"", 0},
    };
    for (const Case& c : cases) {
        const EmoticonPicture* found = store.find(c.name);
        if (c.resource_id == 0) {
            EXPECT_EQ(found, nullptr) << Str(c.name).size();
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(Str(found->name), c.name);
            EXPECT_EQ(found->resource_id, c.resource_id);
        }
    }
}

// Reads four bytes, highest first, so 0, 0, 0, 13 gives 13; the caller must make sure they exist.
// Widening to uint32_t before the shift keeps a top byte of 0x80 or more out of the sign bit of an
// int.
uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// picture.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Each picture is a 24-bit PNG of its stated size (16x16, the empty one 1x1), built into the
// library byte for byte as the file in the image folder.
TEST(EmoticonStore, PicturesAre24BitPngsOfTheirSize) {
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const EmoticonPicture& picture : EmoticonPictures()) {
        SCOPED_TRACE(picture.file_name.ToStd());
        // The picture is recognised by its address, which works because the loop variable is a
        // reference into the same list.
        const int32_t side = &picture == &EmoticonPictures()[kEmptyBitmap] ? 1 : 16;
        EXPECT_EQ(picture.width, side);
        EXPECT_EQ(picture.height, side);
        const auto png = picture.png;
        // The signature takes 8 bytes, the IHDR chunk 25 and the closing IEND chunk 12. With fewer
        // bytes the fixed offsets below would read out of bounds.
        ASSERT_GE(png.size(), 33u + 12u);
        EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
        EXPECT_EQ(BigEndian32(png, 8), 13u);  // IHDR length
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(BigEndian32(png, 16), static_cast<uint32_t>(side));
        EXPECT_EQ(BigEndian32(png, 20), static_cast<uint32_t>(side));
        EXPECT_EQ(png[24], 8);  // bits per sample
        EXPECT_EQ(png[25], 2);  // RGB: three samples a pixel
        // The last chunk is 4 bytes of length, 4 of type and 4 of checksum, so its type starts 8
        // bytes before the end.
        EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");

        const std::vector<uint8_t> file =
            ReadFile(std::string(QUILLO_EMOTICON_IMAGE_DIR) + "/" + picture.file_name.ToStd());
        // The form with two end iterators also compares the lengths, so a truncated or longer file
        // fails.
        EXPECT_TRUE(std::equal(png.begin(), png.end(), file.begin(), file.end()));
    }
}

}  // namespace
}  // namespace quillo
