/*
 * Checks reads by offset, reads in sequence through a cursor, and a writer whose earlier fields
 * can be filled in later. A read that does not fit gives no value at all, while From and Slice
 * shorten themselves to the bytes there are.
 */
#include "core/bytes/byte_reader.h"

#include <gtest/gtest.h>

#include "core/bytes/byte_writer.h"

namespace quillo {
namespace {

TEST(ByteReader, ReadsPastTheEndGiveNothing) {
    const uint8_t data[] = {0x12, 0x34, 0x56};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.U16Be(0), 0x1234);
    EXPECT_EQ(r.U16Le(1), 0x5634);
    EXPECT_FALSE(r.U16Be(2).has_value());
    EXPECT_FALSE(r.U32Be(0).has_value());
    EXPECT_FALSE(r.U8(3).has_value());
    EXPECT_FALSE(r.Bytes(1, 3).has_value());
    // SIZE_MAX + 2 wraps round to 1, which a check on the plain sum would accept.
    EXPECT_FALSE(r.Bytes(SIZE_MAX, 2).has_value());  // offset + count overflowing
    EXPECT_FALSE(r.Has(2, SIZE_MAX));
    EXPECT_EQ(r.From(5).size(), 0u);
    EXPECT_EQ(r.Slice(1, 100).size(), 2u);
}

TEST(ByteCursor, AdvancesOnlyOnSuccess) {
    ByteWriter w;
    w.U16Be(0xABCD).U32Le(0x01020304).Text("hi");
    ByteCursor c{ByteReader(w.view())};
    uint16_t a = 0;
    uint32_t b = 0;
    std::string_view t;
    ASSERT_TRUE(c.U16Be(a));
    ASSERT_TRUE(c.U32Le(b));
    EXPECT_EQ(a, 0xABCD);
    EXPECT_EQ(b, 0x01020304u);
    // Two bytes are left after the 2 + 4 already read, so the position must stay at 6 for the next
    // read to succeed.
    EXPECT_FALSE(c.Text(3, t));
    EXPECT_EQ(c.position(), 6u);
    ASSERT_TRUE(c.Text(2, t));
    EXPECT_EQ(t, "hi");
    EXPECT_TRUE(c.AtEnd());
}

TEST(ByteWriter, PatchesLengthFields) {
    ByteWriter w;
    w.U16Be(0).Text("body");
    w.PatchU16Be(0, static_cast<uint16_t>(w.size() - 2));
    EXPECT_EQ(ByteReader(w.view()).U16Be(0), 4);
    // The field would cover bytes 5 and 6 of a six-byte buffer.
    w.PatchU16Be(5, 1);  // past the end: ignored
    EXPECT_EQ(w.size(), 6u);
}

}  // namespace
}  // namespace quillo
