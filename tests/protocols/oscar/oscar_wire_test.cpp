/*
 * Pins down bounds checks and copy limits of the byte-reading helpers, and the exact bytes a
 * finished frame puts on the wire.
 */
#include "protocols/oscar/oscar_wire.h"

#include <gtest/gtest.h>

#include "oscar_test_support.h"
#include "protocols/oscar/oscar_frame.h"

namespace quillo::oscar {
namespace {

TEST(OscarWire, TlvSizeChecksTheValueLiesInside) {
    const std::string bytes = test::Tlv(1, "abc") + test::U16(2) + test::U16(10) + "short";
    const ByteReader r(bytes);
    EXPECT_EQ(TlvSize(r, 0), 7);
    EXPECT_EQ(TlvSize(r, 7), -1);   // length 10, only 5 bytes left
    EXPECT_EQ(TlvSize(r, 16), -1);  // header cut
    // An offset this large would wrap past zero if the four header bytes were simply added to it.
    EXPECT_EQ(TlvSize(r, SIZE_MAX - 1), -1);
}

TEST(OscarWire, CopyIsCutToItsLimitAndEmptyPastTheEnd) {
    const std::string bytes(3000, 'a');
    const ByteReader r(bytes);
    EXPECT_EQ(CopyBytes(r, 0, 2000).Length(), 1599);
    EXPECT_EQ(CopyBytes(r, 0, 2500, kLongCopyLimit).Length(), 2147);
    // A range that runs over the end gives nothing, not the 10 bytes that remain.
    EXPECT_TRUE(CopyBytes(r, 2990, 20).IsEmpty());
    EXPECT_EQ(CopyBytes(r, 2990, 10).Length(), 10);
}

TEST(OscarFrame, WritesSequenceLengthAndSnacHeader) {
    OscarFrame frame = OscarFrame::Snac(0x04, 0x06, 0x01020304);
    frame.TlvU16(0x0A, 1);
    const std::string bytes(frame.Finish(0x0102));
    // Length 16 is the 10-byte SNAC header plus the 6-byte TLV.
    EXPECT_EQ(bytes, test::Bytes({0x2A, 2, 0x01, 0x02, 0x00, 16, 0, 4, 0, 6, 0, 0, 1, 2, 3, 4}) +
                         test::Bytes({0, 0x0A, 0, 2, 0, 1}));
}

}  // namespace
}  // namespace quillo::oscar
