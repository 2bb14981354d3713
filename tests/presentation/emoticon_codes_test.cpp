/*
 * Checks the emoticon tables and the properties that replacing codes in escaped text depends on.
 * Each service number leads to a table of code and picture pairs, and a common table stands beside
 * them. Sizes, end entries and chosen indexes pin the order of the tables, while the loops over
 * whole tables check rules that a new entry must keep too. The last test covers how a picture is
 * written as an image tag.
 */
#include "presentation/emoticon_codes.h"

#include <gtest/gtest.h>

#include "core/model/protocol_id.h"
#include "presentation/growing_text.h"
#include "tests/presentation/reference_substitution.h"
#include "tests/presentation/test_text.h"

namespace quillo {
namespace {

using testing::ImageTag;
using testing::Str;

struct TableCase {
    int32_t protocol;
    size_t pairs;
    EmoticonCode first;
    EmoticonCode last;
};

TEST(EmoticonCodes, EachServiceHasItsTableInOrder) {
    const TableCase cases[] = {
        {kIcq, 26, {u"O:-)", kAngelSmile}, {u"*IN LOVE*", kHeartSmile}},
        {kAol, 14, {u"O:-)", kAngelSmile}, {u":-P", kTongueoutSmile}},
        {kMsn, 24, {u":)", kAmusedSmile}, {u"(n)", kFingerdownSmile}},
        {kYahoo, 27, {u":-P", kTongueoutSmile}, {u":)", kAmusedSmile}},
        {kJabber, 30, {u"\u202A", kRemovedCode}, {u":heart", kHeartSmile}},
    };
    for (const TableCase& c : cases) {
        const auto table = ServiceEmoticonCodes(c.protocol);
        // An ASSERT, because front() and back() below are undefined on an empty table.
        ASSERT_EQ(table.size(), c.pairs) << c.protocol;
        EXPECT_EQ(Str(table.front().code), Str(c.first.code)) << c.protocol;
        EXPECT_EQ(table.front().picture, c.first.picture) << c.protocol;
        EXPECT_EQ(Str(table.back().code), Str(c.last.code)) << c.protocol;
        EXPECT_EQ(table.back().picture, c.last.picture) << c.protocol;
    }
    EXPECT_EQ(CommonEmoticonCodes().size(), 43u);
    EXPECT_EQ(Str(CommonEmoticonCodes().front().code), u":-)");
    EXPECT_EQ(Str(CommonEmoticonCodes().back().code), u"(n)");
}

TEST(EmoticonCodes, GoogleTalkUsesTheMsnTableAndOtherNumbersNone) {
    // Comparing the data pointers demands the very same array, not merely an equal copy.
    EXPECT_EQ(ServiceEmoticonCodes(kGoogleTalk).data(), ServiceEmoticonCodes(kMsn).data());
    EXPECT_TRUE(ServiceEmoticonCodes(0).empty());
    EXPECT_TRUE(ServiceEmoticonCodes(7).empty());
    EXPECT_TRUE(ServiceEmoticonCodes(-1).empty());
}

// Codes are compared with text that is already escaped, so a typed :-< has to be stored as :-&#60;
// to be found. The fixed indexes also pin where these entries stand in their tables.
TEST(EmoticonCodes, CodesWithHtmlCharactersAreStoredEscaped) {
    struct Stored {
        int32_t protocol;  // 0: the common table
        size_t index;
        std::u16string_view code;
        int32_t picture;
    };
    const Stored cases[] = {
        {kIcq, 10, u":-&#60;", kAblushSmile},     {kIcq, 14, u"&#62;:o", kWickedSmile},
        {kIcq, 22, u"@}-&#62;--", kRoseSmile},    {kAol, 6, u"&#62;:o", kWickedSmile},
        {kYahoo, 5, u":\"&#62;", kAblushSmile},   {kYahoo, 19, u":-&amp;", kBadillSmile},
        {kYahoo, 21, u"=D&#62;", kFingerupSmile}, {kYahoo, 22, u"&#62;:P", kFingerdownSmile},
        {0, 30, u"@}-&#62;--", kRoseSmile},
    };
    for (const Stored& c : cases) {
        const auto table =
            c.protocol == 0 ? CommonEmoticonCodes() : ServiceEmoticonCodes(c.protocol);
        ASSERT_LT(c.index, table.size());
        EXPECT_EQ(Str(table[c.index].code), c.code);
        EXPECT_EQ(table[c.index].picture, c.picture);
    }
}

// The one-sweep substitution relies on this: an inserted image tag can never take part in a
// later match, and no code can meet raw markup characters in escaped text.
TEST(EmoticonCodes, NoCodeCanMatchInsideOrAcrossAnImageTag) {
    std::vector<std::u16string> tags;
    tags.reserve(kEmoticonFaceCount);
    for (int32_t id = 0; id < kEmoticonFaceCount; ++id)
        tags.push_back(ImageTag(EmoticonName(id).Sv()));
    // Starts at 0, a number without a service table, so that round checks just the common codes.
    for (int32_t protocol = 0; protocol <= kLastService; ++protocol) {
        for (const auto table : {ServiceEmoticonCodes(protocol), CommonEmoticonCodes()}) {
            for (const EmoticonCode& pair : table) {
                const std::u16string code = Str(pair.code);
                // An empty code would be found at every position of any text.
                ASSERT_FALSE(code.empty());
                // A tag starts with < and ends with >, so a code without either character cannot
                // match across the edge of a tag. The search through the tags below rules out
                // matches inside one.
                EXPECT_EQ(code.find_first_of(u"<>"), std::u16string::npos) << protocol;
                for (size_t amp = code.find(u'&'); amp != std::u16string::npos;
                     amp = code.find(u'&', amp + 1)) {
                    // All three accepted entities are five characters long. An & too close to the
                    // end of the code gives a shorter piece, which equals none of them and fails.
                    const std::u16string entity = code.substr(amp, 5);
                    EXPECT_TRUE(entity == u"&amp;" || entity == u"&#60;" || entity == u"&#62;");
                }
                for (const std::u16string& tag : tags)
                    EXPECT_EQ(tag.find(code), std::u16string::npos) << protocol;
            }
        }
    }
}

TEST(EmoticonCodes, OnlyJabbersFirstPairRemovesItsCode) {
    for (int32_t protocol = kFirstService; protocol <= kLastService; ++protocol) {
        const auto table = ServiceEmoticonCodes(protocol);
        for (size_t i = 0; i < table.size(); ++i) {
            // True for one pair alone, Jabber's U+202A at index 0. A removed code anywhere else
            // would make typed text vanish without a picture.
            const bool removes = protocol == kJabber && i == 0;
            EXPECT_EQ(table[i].picture == kRemovedCode, removes) << protocol << " " << i;
        }
    }
    for (const EmoticonCode& pair : CommonEmoticonCodes()) EXPECT_NE(pair.picture, kRemovedCode);
}

TEST(EmoticonCodes, ImageTagNamesThePicture) {
    GrowingText16 out;
    ASSERT_TRUE(AppendEmoticonImageTag(kWinkSmile, out));
    // A removed code counts as success but appends nothing, so the output holds just the first
    // tag.
    ASSERT_TRUE(AppendEmoticonImageTag(kRemovedCode, out));
    EXPECT_EQ(Str(out), u"<img src = WinkSmile>");
}

}  // namespace
}  // namespace quillo
