/*
 * Checks the text conversions around messages: cleaning received text, converting between UTF-8,
 * UCS-2 and code pages, and splitting long text into pieces. Received text loses its tags first
 * and has &lt and &gt decoded after that. The split tests join the pieces again or compare them
 * exactly, so a lost, repeated or halved character shows up.
 */
#include "protocols/oscar/message_text.h"

#include <gtest/gtest.h>

#include "protocols/oscar/message_split.h"
#include "protocols/oscar/oscar_text.h"

namespace quillo::oscar {
namespace {

struct CleanCase {
    const char* in;
    const char* out;
};

class ReceivedTextCleaning : public ::testing::TestWithParam<CleanCase> {};

// Decoding drops whichever character follows the entity, normally the semicolon: the X in "1
// &gtX2" goes too. With nothing behind it, as in "end &gt", the entity stays as it is. Other
// entities such as &amp; are left alone, and so is a < that no > closes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceivedTextCleaning,
    ::testing::Values(CleanCase{"&lt;b&gt;hi", "<b>hi"},  // tags go before entities
                      CleanCase{"a<b>c</b>", "ac"}, CleanCase{"x < y", "x < y"},
                      CleanCase{"<a href=x>link</a> &amp;", "link &amp;"},
                      CleanCase{"1 &gtX2", "1 >2"}, CleanCase{"end &gt", "end &gt"},
                      CleanCase{"a > b <c", "a > b <c"}));

TEST_P(ReceivedTextCleaning, RemovesTagsThenDecodesTheTwoEntities) {
    EXPECT_EQ(CleanReceivedText(GetParam().in, false), GetParam().out);
}

TEST(ReceivedTextCleaning, DropsAWholeUtf8CharacterAfterAnEntity) {
    // The flag says the text is UTF-8: then both bytes of é go as one character, otherwise just C3
    // goes and A9 remains.
    EXPECT_EQ(DecodeAngleEntities("&lt\xC3\xA9x", true), "<x");
    EXPECT_EQ(DecodeAngleEntities("&lt\xC3\xA9x", false), "<\xA9x");
}

TEST(OscarText, Ucs2BigEndianPairs) {
    EXPECT_EQ(Utf8FromUcs2Be(std::string("\x00\x48\x00\x69", 4)), "Hi");
    EXPECT_EQ(Utf8FromUcs2Be(std::string("\x00\xE9\x41", 3)),
              "\xC3\xA9\xE4\x84\x80");  // odd byte: 0x41 * 256
    EXPECT_EQ(Ucs2BeFromUtf8("h\xC3\xA9"), std::string("\x00h\x00\xE9", 4));
    EXPECT_EQ(NormaliseScreenName("Jo Smith"), "josmith");
}

TEST(MessageSplit, CodePagePiecesKeepEveryCharacterInOrder) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "\xC3\xA9z";  // 'éz' x500, 1000 bytes in 1252
    const auto pieces = SplitIntoCodePagePieces(text, 1252, 300);
    // The limit counts code page bytes, not UTF-8 bytes: 1000 bytes at 300 each need four pieces.
    ASSERT_EQ(pieces.size(), 4u);
    std::string joined;
    for (const auto& p : pieces) {
        EXPECT_LE(p.size(), 300u);
        joined += p;
    }
    EXPECT_EQ(Utf8FromCodePageText(joined, 1252), text);
}

TEST(MessageSplit, DoubleByteCharactersAreNeverCut) {
    std::string text;
    for (int i = 0; i < 301; ++i) text += "\xE3\x81\x82";  // HIRAGANA A, two bytes in code page 932
    // The odd limit would fall inside a character; a piece can hold 50 of them, 100 bytes, at
    // most.
    const auto pieces = SplitIntoCodePagePieces(text, 932, 101);
    std::string back;
    for (const auto& p : pieces) {
        EXPECT_LE(p.size(), 101u);
        EXPECT_EQ(p.size() % 2, 0u);
        back += Utf8FromCodePageText(p, 932);
    }
    EXPECT_EQ(back, text);
}

TEST(MessageSplit, Utf8PiecesNeverCutASequenceOrASurrogatePair) {
    // U+1F600 as two three-byte surrogate encodings, behind one ASCII byte.
    const std::string pair = "\xED\xA0\xBD\xED\xB8\x80";
    const std::string text = "a" + pair + "b";
    // "a" and the first surrogate would fit in 6 bytes, but the pair must stay together, so "a"
    // stands alone and the pair fills the next piece.
    EXPECT_EQ(SplitIntoUtf8Pieces(text, 6), (std::vector<std::string>{"a", pair, "b"}));
    // "a" and one é take 3 bytes; a second é would make 5, over the limit of 4.
    EXPECT_EQ(SplitIntoUtf8Pieces("a\xC3\xA9\xC3\xA9", 4),
              (std::vector<std::string>{"a\xC3\xA9", "\xC3\xA9"}));
}

}  // namespace
}  // namespace quillo::oscar
