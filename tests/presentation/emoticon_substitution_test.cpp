/*
 * Tests how emoticon codes in message text become image tags. Plain text is first escaped as HTML
 * and then handed to the store, which applies the table of the service followed by the common
 * table. Hand-written cases fix the order of precedence and the treatment of escaped characters.
 * Random texts then compare the store with a reference that replaces pair by pair, so the faster
 * single sweep has to give the same result.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "presentation/emoticon_store.h"
#include "presentation/html_escape.h"
#include "tests/presentation/reference_substitution.h"
#include "tests/presentation/test_text.h"

namespace quillo {
namespace {

using testing::EntityRule;
using testing::ImageTag;
using testing::ReferenceSubstitute;
using testing::Str;

class Substitution : public ::testing::Test {
  protected:
    // Starts with an empty output on each call, so the result holds nothing but this substitution.
    // A failed call is reported, but the text gathered so far is still returned.
    std::u16string Substitute(std::u16string_view text, int32_t protocol) {
        GrowingText16 out;
        EXPECT_TRUE(store_.substitute(text, protocol, out));
        return Str(out);
    }
    // Escapes plain text first, as the message view does.
    std::u16string Show(std::u16string_view plain, int32_t protocol) {
        GrowingText16 escaped;
        EXPECT_TRUE(AppendEscapedHtml(plain, escaped));
        return Substitute(Str(escaped), protocol);
    }

    EmoticonStore store_;
};

// The plain text is given as a user would type it, while the expected text is escaped and carries
// image tags.
struct Case {
    const char* what;
    int32_t protocol;
    std::u16string_view plain;
    std::u16string expected;
};

TEST_F(Substitution, ServiceTableThenCommonTable) {
    const std::u16string surprised = ImageTag(u"SurprisedSmile");
    // Precedence follows table order, not position or length. In "8-|-)" the pair for "|-)" is
    // listed earlier and takes the last three characters, leaving "8-" as text. In the Yahoo text
    // ":)))" the pair ":))" comes before ":)", so one laughing face and a single parenthesis
    // remain. The common table sees only what the service table left over, so the same "8-)" can
    // give different pictures for different services.
    const Case cases[] = {
        {"ICQ :O is a Jabber code only", kIcq, u":O", u":O"},
        {"ICQ :-O through the common table", kIcq, u":-O", surprised},
        {"MSN :(( is a sad face and a parenthesis", kMsn, u":((", ImageTag(u"SadSmile") + u"("},
        {"Yahoo :(( is one crying face", kYahoo, u":((", ImageTag(u"CryingSmile")},
        {"Yahoo rose through the common table", kYahoo, u"@}->--", ImageTag(u"RoseSmile")},
        {"Google Talk uses the MSN table", kGoogleTalk, u"(h) 8-) :o",
         ImageTag(u"HelloSmile") + u" " + ImageTag(u"ThoughtfulSmile") + u" " + surprised},
        {"ICQ's own 8-) differs", kIcq, u"8-) :o", ImageTag(u"HelloSmile") + u" :o"},
        {"the earlier pair wins: MSN :@", kMsn, u":@", ImageTag(u"WickedSmile")},
        {"the earlier pair wins: Jabber :@", kJabber, u":@", ImageTag(u"CryingSmile")},
        {"an earlier pair wins even where it starts later", kMsn, u"8-|-)",
         u"8-" + ImageTag(u"YawnSmile")},
        {"Yahoo ;;) before ;)", kYahoo, u";;)", ImageTag(u"LipsSmile")},
        {"Yahoo :)) before :)", kYahoo, u":)))", ImageTag(u"LaughingSmile") + u")"},
        {"AOL has no :) of its own", kAol, u":)", ImageTag(u"AmusedSmile")},
        {"resumes just behind the tag", kMsn, u":):):)",
         ImageTag(u"AmusedSmile") + ImageTag(u"AmusedSmile") + ImageTag(u"AmusedSmile")},
        {"case-sensitive", kJabber, u":lol :LOL :Lol",
         ImageTag(u"LaughingSmile") + u" " + ImageTag(u"LaughingSmile") + u" :Lol"},
        {"no service: the common table alone", 0, u"(h):o", ImageTag(u"HelloSmile") + u":o"},
        {"unknown number: the common table alone", 99, u"(STOP)", ImageTag(u"BrickSmile")},
        {"ICQ entity codes", kIcq, u">:o :-<",
         ImageTag(u"WickedSmile") + u" " + ImageTag(u"AblushSmile")},
        {"Yahoo entity codes", kYahoo, u":\"> :-& =D> >:P",
         ImageTag(u"AblushSmile") + u" " + ImageTag(u"BadillSmile") + u" " +
             ImageTag(u"FingerupSmile") + u" " + ImageTag(u"FingerdownSmile")},
        {"no codes at all", kMsn, u"plain words", u"plain words"},
        {"empty", kYahoo, u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(c.plain, c.protocol), c.expected) << c.what;
}

// The mark is the first pair in the Jabber table, so it is gone before the other pairs are tried,
// and ":" and ")" on either side of it become neighbours.
TEST_F(Substitution, JabberDropsLeftToRightEmbeddingMarks) {
    EXPECT_EQ(Substitute(u"\u202Ahi\u202A", kJabber), u"hi");
    // Dropping the marks brings a code together.
    EXPECT_EQ(Substitute(u":\u202A)", kJabber), ImageTag(u"AmusedSmile"));
    // Without that pair the mark stays in the text and keeps the two halves of the code apart.
    for (const int32_t protocol :
         {int32_t{kIcq}, int32_t{kAol}, int32_t{kMsn}, int32_t{kYahoo}, int32_t{kGoogleTalk}, 0}) {
        EXPECT_EQ(Substitute(u"\u202Ahi\u202A", protocol), u"\u202Ahi\u202A") << protocol;
        EXPECT_EQ(Substitute(u":\u202A)", protocol), u":\u202A)") << protocol;
    }
}

TEST_F(Substitution, CodesNeverSplitAnEscapedCharacter) {
    // The literal pair-by-pair rule would let ";)" take the entity's semicolon, leaving "&#62"
    // on screen in place of ">".
    EXPECT_EQ(ReferenceSubstitute(u"&#62;)", kMsn, EntityRule::kPlain),
              u"&#62" + ImageTag(u"WinkSmile"));
    // A code may contain a whole entity but not part of one. "<;)" becomes "&#60;;)", where the
    // first semicolon closes the entity and only the second can begin a wink. In "&-)" the sole
    // semicolon belongs to "&amp;", so nothing is replaced.
    const Case cases[] = {
        {"> before )", kMsn, u">)", u"&#62;)"},
        {"& before -)", kIcq, u"&-)", u"&amp;-)"},
        {"< before ;)", kYahoo, u"<;)", u"&#60;" + ImageTag(u"WinkSmile")},
        {"a code right after an entity", kMsn, u">:)", u"&#62;" + ImageTag(u"AmusedSmile")},
        {"a code ending with a whole entity", kYahoo, u"x:\">y",
         u"x" + ImageTag(u"AblushSmile") + u"y"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(c.plain, c.protocol), c.expected) << c.what;
}

// Texts built from the characters codes are made of, so that codes meet, overlap and nest.
std::u16string RandomText(std::mt19937& random, size_t length) {
    // Raw markup characters stand beside ready-made entities, so the texts hold stray '&' and '<'
    // as well as complete entities. Longer fragments make whole codes likelier than single
    // characters would.
    static const std::u16string_view pieces[] = {
        u":",    u";",   u"-",     u"(", u")",  u"'",  u"*",      u"8",  u"|",     u"@",
        u"#",    u"$",   u"^",     u"o", u"O",  u"D",  u"P",      u"x",  u"X",     u"B",
        u"=",    u"[",   u"{",     u"}", u"\\", u"/",  u"?",      u"!",  u"&",     u"<",
        u">",    u"\"",  u" ",     u"a", u"h",  u"l",  u"\u202A", u"\n", u"&amp;", u"&#62;",
        u"STOP", u"lol", u"TIRED", u"*", u"-@", u":-", u"(:|",    u"o(", u"8o|",   u"}-"};
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::u16string text;
    while (text.size() < length) text += pieces[pick(random)];
    // The length is a lower limit: the last piece is added whole, and as the longest has 5
    // characters the text can run over by up to 4.
    return text;
}

TEST_F(Substitution, SameResultAsReplacingPairByPair) {
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<size_t> length(0, 48);
    // The range starts at 0, which has no service table, and ends one past the last service, so
    // unknown numbers are covered too.
    for (int32_t protocol = 0; protocol <= kLastService + 1; ++protocol) {
        for (int round = 0; round < 1500; ++round) {
            const std::u16string text = RandomText(random, length(random));
            // Both as escaped message text and as arbitrary text handed to the store.
            GrowingText16 escaped;
            ASSERT_TRUE(AppendEscapedHtml(text, escaped));
            // A mismatch ends the test at once, and the protocol and round in the message lead
            // back to the text.
            ASSERT_EQ(Substitute(Str(escaped), protocol),
                      ReferenceSubstitute(Str(escaped), protocol))
                << protocol << " round " << round;
            // The same text without escaping: the store must agree with the reference even where
            // '&' begins no entity.
            ASSERT_EQ(Substitute(text, protocol), ReferenceSubstitute(text, protocol))
                << protocol << " round " << round;
        }
    }
}

// The texts above end at 52 characters. Here 6000 give many more replacements in one call, so a
// position that drifts after a tag has far more room to show up.
TEST_F(Substitution, LongTextsToo) {
    std::mt19937 random(7);
    for (int32_t protocol = kFirstService; protocol <= kLastService; ++protocol) {
        const std::u16string text = RandomText(random, 6000);
        EXPECT_EQ(Substitute(text, protocol), ReferenceSubstitute(text, protocol)) << protocol;
    }
}

// Substitution must neither clear the output nor search what it already holds, so a caller can
// build a document piece by piece.
TEST_F(Substitution, AppendsToWhatTheOutputHolds) {
    GrowingText16 out;
    ASSERT_TRUE(out.Append(u"before "));
    ASSERT_TRUE(store_.substitute(u":)", kMsn, out));
    EXPECT_EQ(Str(out), u"before " + ImageTag(u"AmusedSmile"));
}

}  // namespace
}  // namespace quillo
