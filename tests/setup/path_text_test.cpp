/*
 * Checks the conversion of paths between UTF-16 and UTF-8 in both directions: well-formed text
 * survives unchanged, and malformed text gives no result at all.
 */
#include "setup/path_text.h"

#include <gtest/gtest.h>

namespace quillo::setup {
namespace {

TEST(PathText, WellFormedTextRoundTrips) {
    for (const std::u16string& text :
         {std::u16string(u""), std::u16string(u"/opt/quillo"),
          std::u16string(u"/home/zoë/Программы"), std::u16string(u"/tmp/\U0001F600 emoji")}) {
        const std::optional<std::string> utf8 = Utf8FromUtf16(text);
        ASSERT_TRUE(utf8);
        EXPECT_EQ(Utf16FromUtf8(*utf8), text);
    }
    // A surrogate pair has to become one four-byte sequence, not two of three bytes each.
    EXPECT_EQ(Utf8FromUtf16(std::u16string_view(u"/tmp/\U0001F600")), "/tmp/\xF0\x9F\x98\x80");
}

TEST(PathText, MalformedTextIsRefusedNotRepaired) {
    // A high surrogate followed by a letter, a low one with nothing before it, and a high one cut
    // off by the end of the string.
    const char16_t lone_high[] = {u'/', 0xD83D, u'a', 0};
    const char16_t lone_low[] = {u'/', 0xDE00, 0};
    const char16_t high_at_end[] = {u'/', 0xD83D, 0};
    for (const char16_t* text : {lone_high, lone_low, high_at_end})
        EXPECT_FALSE(Utf8FromUtf16(text));
    // The cast picks the pointer overload; a null pointer is refused like malformed text.
    EXPECT_FALSE(Utf8FromUtf16(static_cast<const char16_t*>(nullptr)));

    for (const char* bytes : {"/tmp/\xFF", "/tmp/\xC3", "/tmp/\xC0\xAF" /* overlong '/' */,
                              "/tmp/\xED\xA0\x80" /* surrogate */,
                              "/tmp/\xF4\x90\x80\x80" /* > U+10FFFF */, "/tmp/\xE2\x82"}) {
        EXPECT_FALSE(Utf16FromUtf8(bytes)) << bytes;
    }
}

}  // namespace
}  // namespace quillo::setup
