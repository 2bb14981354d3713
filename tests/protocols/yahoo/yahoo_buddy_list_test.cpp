/*
 * Feeds buddy list text to YahooBuddyListParser, whole or in pieces, and compares the calls it
 * makes on its sink with an expected sequence. Each line holds a group name, a colon and contacts
 * separated by commas. The parser keeps its place between calls to Feed, so where the text is cut
 * must not change the outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocols/yahoo/yahoo_buddy_list.h"

namespace quillo {
namespace {

// Turns each call into one string, in order of arrival, so a single comparison covers names,
// groups, refusals and their order.
class Collector : public YahooBuddyListSink {
  public:
    void OnListGroup(StrView8 group) override { seen.push_back("group " + group.ToStd()); }
    void OnListContact(StrView8 id, StrView8 group) override {
        seen.push_back(id.ToStd() + " in " + group.ToStd());
    }
    void OnListRefused(StrView8 what, int32_t length) override {
        seen.push_back("refused " + what.ToStd() + " of " + std::to_string(length));
    }
    std::vector<std::string> seen;
};

std::vector<std::string> Parse(const std::vector<std::string>& pieces) {
    // One parser serves all the pieces, because an unfinished name has to survive from one Feed to
    // the next.
    YahooBuddyListParser parser;
    Collector sink;
    for (const std::string& piece : pieces) parser.Feed(piece, sink);
    return sink.seen;
}

const std::string kList = "Friends:amy,Bob\nWork:carl\n";
// Bob is expected as bob: contact ids are lower-cased, while group names keep their case.
const std::vector<std::string> kExpected = {"group Friends", "amy in Friends", "bob in Friends",
                                            "group Work", "carl in Work"};

TEST(YahooBuddyList, WholeList) { EXPECT_EQ(Parse({kList}), kExpected); }

TEST(YahooBuddyList, NamedCuts) {
    EXPECT_EQ(Parse({"Friends:am", "y,Bob\nWork:carl\n"}), kExpected);  // inside a contact name
    EXPECT_EQ(Parse({"Fri", "ends:amy,Bob\nWork:carl\n"}), kExpected);  // inside a group name
}

TEST(YahooBuddyList, EveryCutGivesTheSameList) {
    // The cuts at 0 and at the full length hand over an empty piece, which must change nothing.
    for (size_t cut = 0; cut <= kList.size(); ++cut)
        EXPECT_EQ(Parse({kList.substr(0, cut), kList.substr(cut)}), kExpected) << "cut at " << cut;
}

TEST(YahooBuddyList, TwoCutsInOneName) {
    for (size_t a = 1; a < kList.size(); ++a)
        for (size_t b = a + 1; b < kList.size(); ++b)
            ASSERT_EQ(Parse({kList.substr(0, a), kList.substr(a, b - a), kList.substr(b)}),
                      kExpected)
                << "cuts at " << a << " and " << b;
}

TEST(YahooBuddyList, NamesTooLongAreRefusedNotCut) {
    const std::string group(70, 'g');
    const std::string name(120, 'N');
    // A name of exactly the maximum length must still be accepted.
    const std::string fits(YahooBuddyListParser::kMaxNameLength, 'f');
    // The long id arrives as 50 and 70 characters, yet the refusal must report 120, so the length
    // is counted across pieces.
    const std::vector<std::string> seen = Parse(
        {group + ":" + name.substr(0, 50), name.substr(50) + "," + fits + "\nOk:" + name + ",x\n"});
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "refused Yahoo group name of 70", "refused Yahoo contact id of 120",
                        fits + " in ",  // a contact of the refused group comes without a group
                        "group Ok", "refused Yahoo contact id of 120", "x in Ok"}));
}

TEST(YahooBuddyList, EmptyNamesAndGroups) {
    EXPECT_EQ(Parse({"Empty:\nG:,a,,b,\n"}),
              (std::vector<std::string>{"group Empty", "group G", "a in G", "b in G"}));
}

TEST(YahooBuddyList, TextWithoutColonIsAGroupNameStillComing) {
    YahooBuddyListParser parser;
    Collector sink;
    // A group is reported only once its colon has arrived.
    parser.Feed("no colon here", sink);
    EXPECT_TRUE(sink.seen.empty());
    EXPECT_TRUE(parser.ReadingGroupName());
}

}  // namespace
}  // namespace quillo
