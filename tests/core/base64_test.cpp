/*
 * Checks that Base64 encoding and decoding undo each other, that the decoder takes a single
 * spelling of the same bytes, and that both fail when the target is too small. A failed decode
 * empties its target, whereas a failed append leaves the target as it was.
 */
#include "core/text/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo {
namespace {

TEST(SaslBase64, RoundTripsOfEveryLengthAndByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Lengths 0 to 5 cover every padding case. The longest, 256 bytes, becomes 344 characters and
    // fits the 400.
    for (size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 255u, 256u}) {
        SCOPED_TRACE(length);
        StrBuf8<400> text;
        ASSERT_TRUE(AppendBase64(StrView8(bytes).Left(static_cast<int32_t>(length)), text));
        EXPECT_EQ(text.Length() % 4, 0);
        StrBuf8<256> decoded;
        ASSERT_TRUE(DecodeBase64(text, decoded));
        EXPECT_EQ(decoded.ToStd(), bytes.substr(0, length));
    }
    StrBuf8<16> text;
    ASSERT_TRUE(AppendBase64("pencil", text));
    EXPECT_EQ(text.ToStd(), "cGVuY2ls");
}

TEST(SaslBase64, OnlyTheCanonicalFormIsTaken) {
    // "QR==" would also give "A", but the four unused bits of its R are not zero.
    for (const char* bad :
         {"QQ", "QQ=", "QQ===", "Q===", "====", "QR==", "QUI=QUI=", "Q Q=", "QUI\n", "QU-_"}) {
        SCOPED_TRACE(bad);
        StrBuf8<16> out;
        out.Assign("left over");
        EXPECT_FALSE(DecodeBase64(StrView8::FromCString(bad), out));
        EXPECT_TRUE(out.IsEmpty());
    }
    StrBuf8<16> out;
    // The length of 5 keeps the NUL in the input.
    EXPECT_FALSE(DecodeBase64(StrView8("QUJD\0", 5), out));
    EXPECT_TRUE(DecodeBase64("QQ==", out));
    EXPECT_EQ(out.ToStd(), "A");
}

TEST(SaslBase64, LimitsAreKept) {
    StrBuf8<2> small;
    EXPECT_FALSE(DecodeBase64("QUJD", small));  // three bytes
    EXPECT_TRUE(DecodeBase64("QUI=", small));
    StrBuf8<7> text;
    text.Assign("x");
    EXPECT_FALSE(AppendBase64("ABCD", text));  // needs eight more
    EXPECT_EQ(text.ToStd(), "x");
}

}  // namespace
}  // namespace quillo
