#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "protocols/yahoo/ymsg_receiver.h"
#include "tests/peers/ymsg_peer_packets.h"

namespace quillo {
namespace {

using peers::YmsgPeerBody;
using peers::YmsgPeerBytesWithBody;

struct Seen {
    YmsgHeader header;
    std::vector<std::pair<std::string, std::string>> pairs;
};

// Copies keys and values into strings during the callback, so the checks do not depend on the pair
// list once the call has returned.
class Recorder : public YmsgPacketHandler {
  public:
    void OnYmsgPacket(const YmsgHeader& header, YmsgPairList& pairs) override {
        Seen seen{header, {}};
        // Count() leaves out removed pairs while indexes do not move up, so this loop reaches
        // every pair only because nothing has been removed from the list yet.
        for (int32_t i = 0; i < pairs.Count(); ++i)
            seen.pairs.emplace_back(pairs.Key(i).ToStd(), pairs.Value(i).ToStd());
        packets.push_back(std::move(seen));
    }
    std::vector<Seen> packets;
};

class YmsgReceiverTest : public ::testing::Test {
  protected:
    // Gives the receiver one byte per call, the hardest way a stream can be broken up: each
    // boundary inside a header, item or separator is crossed between two calls.
    void FeedBytewise(const std::string& bytes) {
        for (char c : bytes) receiver.Feed(static_cast<uint8_t>(c));
    }
    Recorder recorder;
    // Holds on to the recorder as its handler, so it is declared after it: members are built in
    // this order and destroyed in reverse.
    YmsgReceiver receiver{recorder};
};

TEST_F(YmsgReceiverTest, EmptyBodyIsDispatchedWithTheTwentiethHeaderByte) {
    const std::string packet = YmsgPeerBytesWithBody(76, 0, 0, "");
    // With 19 bytes the header is still incomplete. The length it announces is 0, so the next byte
    // completes the packet and no body byte may be waited for.
    FeedBytewise(packet.substr(0, 19));
    EXPECT_TRUE(recorder.packets.empty());
    receiver.Feed(static_cast<uint8_t>(packet[19]));
    ASSERT_EQ(recorder.packets.size(), 1u);
    EXPECT_EQ(recorder.packets[0].header.service, 76);
    EXPECT_TRUE(recorder.packets[0].pairs.empty());
    EXPECT_TRUE(receiver.InHeader());
}

TEST_F(YmsgReceiverTest, HeaderFields) {
    // Only the low byte of the service field counts; the status reads as signed.
    std::string packet =
        YmsgPeerBytesWithBody(0x0106, 0xFFFFFFFF, 0x89ABCDEF, YmsgPeerBody({"5", "x"}));
    packet[0] = 'N';  // the signature is not looked at
    FeedBytewise(packet);
    ASSERT_EQ(recorder.packets.size(), 1u);
    const YmsgHeader& h = recorder.packets[0].header;
    // 0x0106 loses its high byte and leaves 6.
    EXPECT_EQ(h.service, 6);
    EXPECT_EQ(h.status, -1);
    EXPECT_EQ(h.session_id, static_cast<int32_t>(0x89ABCDEF));
    // The body is 5, separator, x, separator: 1 + 2 + 1 + 2 = 6 bytes.
    EXPECT_EQ(h.body_length, 6);
}

TEST_F(YmsgReceiverTest, PacketsInOneFeedAndByteByByteAgree) {
    // The packet without a body sits between two others, so a receiver that took a byte too many
    // or too few for it would misread the third.
    const std::string stream =
        YmsgPeerBytesWithBody(6, 0, 7, YmsgPeerBody({"4", "bob", "14", "hi"})) +
        YmsgPeerBytesWithBody(18, 0, 7, "") +
        YmsgPeerBytesWithBody(1, 0, 7, YmsgPeerBody({"7", "amy"}));
    receiver.Feed(StrView8(stream));
    Recorder bytewise;
    YmsgReceiver second(bytewise);
    for (char c : stream) second.Feed(static_cast<uint8_t>(c));
    ASSERT_EQ(recorder.packets.size(), 3u);
    ASSERT_EQ(bytewise.packets.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder.packets[i].header.service, bytewise.packets[i].header.service);
        EXPECT_EQ(recorder.packets[i].pairs, bytewise.packets[i].pairs);
    }
    EXPECT_EQ(recorder.packets[0].pairs,
              (std::vector<std::pair<std::string, std::string>>{{"4", "bob"}, {"14", "hi"}}));
}

TEST_F(YmsgReceiverTest, LongBodyIsKeptWholeAndTheStreamStaysInStep) {
    // More than the 2048 bytes a short buffer would hold; every item stays within 1024.
    std::vector<std::string> names;
    std::string body;
    for (int i = 0; i < 300; ++i) {
        names.push_back("buddy" + std::to_string(i));
        body += YmsgPeerBody({"7", names.back()});
    }
    // The pairs take 11 bytes for buddy0 to buddy9, 12 up to buddy99 and 13 up to buddy299: 110 +
    // 1080 + 2600 = 3790 in all.
    ASSERT_GT(body.size(), 2047u);
    const std::string stream = YmsgPeerBytesWithBody(1, 0, 0, body) +
                               YmsgPeerBytesWithBody(5, 0, 0, YmsgPeerBody({"7", "z"}));
    FeedBytewise(stream);
    ASSERT_EQ(recorder.packets.size(), 2u);
    ASSERT_EQ(recorder.packets[0].pairs.size(), 300u);
    EXPECT_EQ(recorder.packets[0].pairs.back().second, names.back());
    // The second packet is the check on step: had any of the long body been left over, those bytes
    // would have been read as this header.
    EXPECT_EQ(recorder.packets[1].header.service, 5);
    EXPECT_EQ(recorder.packets[1].pairs[0].second, "z");
}

TEST_F(YmsgReceiverTest, ItemsAreCutAt1024Bytes) {
    const std::string long_key(1500, 'k');
    const std::string long_value(60000, 'v');
    // The body is 1500 + 2 + 60000 + 2 = 61504 bytes, which still fits the two-byte length field.
    FeedBytewise(YmsgPeerBytesWithBody(6, 0, 0, YmsgPeerBody({long_key, long_value})));
    ASSERT_EQ(recorder.packets.size(), 1u);
    // The bytes past 1024 are passed over up to the separator. They must not turn into items of
    // their own, which would shift keys into the place of values.
    ASSERT_EQ(recorder.packets[0].pairs.size(), 1u);
    EXPECT_EQ(recorder.packets[0].pairs[0].first, long_key.substr(0, 1024));
    EXPECT_EQ(recorder.packets[0].pairs[0].second, long_value.substr(0, 1024));
}

struct SplitCase {
    const char* name;
    std::string body;
    std::vector<std::pair<std::string, std::string>> pairs;
    // True when the body ends after a key whose value was not closed by a separator. Such a pair
    // is not counted.
    bool pending;
};

TEST(YmsgBodySplit, Cases) {
    const std::string sep("\xC0\x80", 2);
    const std::vector<SplitCase> cases = {
        {"three pairs",
         YmsgPeerBody({"1", "bob", "7", "carol", "7", "dave"}),
         {{"1", "bob"}, {"7", "carol"}, {"7", "dave"}},
         false},
        {"no final separator", "1" + sep + "bob" + sep + "7" + sep + "carol", {{"1", "bob"}}, true},
        {"key alone", "5" + sep, {}, true},
        {"empty items", sep + sep, {{"", ""}}, false},
        {"lone C0 and 80 bytes",
         "a\xC0" + sep +
             "\x80"
             "b" +
             sep,
         {{"a\xC0",
           "\x80"
           "b"}},
         false},
        {"nothing", "", {}, false},
    };
    for (const SplitCase& c : cases) {
        YmsgPairList pairs;
        SplitYmsgBody(c.body, pairs);
        std::vector<std::pair<std::string, std::string>> got;
        got.reserve(static_cast<size_t>(pairs.Count()));
        for (int32_t i = 0; i < pairs.Count(); ++i)
            got.emplace_back(pairs.Key(i).ToStd(), pairs.Value(i).ToStd());
        EXPECT_EQ(got, c.pairs) << c.name;
        EXPECT_EQ(pairs.HasPending(), c.pending) << c.name;
        pairs.Clear();
        EXPECT_FALSE(pairs.HasPending());
        EXPECT_EQ(pairs.Count(), 0);
    }
}

TEST(YmsgPairList, FindRemoveValue) {
    YmsgPairList pairs;
    SplitYmsgBody(YmsgPeerBody({"1", "bob", "7", "carol", "7", "dave"}), pairs);
    EXPECT_EQ(pairs.Count(), 3);
    EXPECT_EQ(pairs.Find("7"), 1);
    // Keys are compared whole, so 7 does not answer for 77.
    EXPECT_EQ(pairs.Find("77"), -1);
    pairs.Remove(1);
    // The first 7 is gone, so the search goes on to index 2. That index stays valid although
    // Count() is now 2.
    EXPECT_EQ(pairs.Value(pairs.Find("7")).ToStd(), "dave");
    EXPECT_EQ(pairs.Count(), 2);
    // Indexes outside the list are ignored, so the -1 of a failed Find can be passed on to Remove
    // or Value.
    pairs.Remove(-1);
    pairs.Remove(99);
    EXPECT_TRUE(pairs.Value(-1).IsEmpty());
    EXPECT_TRUE(pairs.Value(3).IsEmpty());
    EXPECT_TRUE(pairs.Value(1).IsEmpty());  // removed
    EXPECT_EQ(pairs.Count(), 2);
}

// Find, Remove and SetValue in random order against a plain list: the remembered search starts
// must never hide a pair.
TEST(YmsgPairList, FindAgreesWithAPlainList) {
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::vector<std::string> keys = {"4",  "7",  "10", "14", "19", "47",
                                           "97", "13", "3",  "1",  "0"};
    for (int round = 0; round < 50; ++round) {
        YmsgPairList pairs;
        // Entries are marked as removed but not erased, which keeps the position in the model
        // equal to the index in the pair list.
        std::vector<std::pair<std::string, bool>> model;  // key, removed
        for (int op = 0; op < 400; ++op) {
            const std::string& key = keys[random() % keys.size()];
            switch (random() % 3) {
                case 0:
                    pairs.SetKey(key);
                    // The value is the pair's own index as text, so a later lookup can tell which
                    // of several pairs with the same key it got.
                    pairs.SetValue(std::to_string(model.size()));
                    model.emplace_back(key, false);
                    break;
                case 1: {
                    const int32_t i = pairs.Find(key);
                    int32_t expected = -1;
                    // Find has to return the first pair with this key that is not removed, or -1.
                    for (size_t j = 0; j < model.size(); ++j)
                        if (!model[j].second && model[j].first == key) {
                            expected = static_cast<int32_t>(j);
                            break;
                        }
                    ASSERT_EQ(i, expected);
                    if (i >= 0) {
                        EXPECT_EQ(pairs.Value(i).ToStd(), std::to_string(i));
                        pairs.Remove(i);
                        model[static_cast<size_t>(i)].second = true;
                    }
                    break;
                }
                // A search that changes nothing in the model. It may still move the remembered
                // starts, which the following operations then have to cope with.
                default:
                    ASSERT_EQ(pairs.Find(key) >= 0,
                              std::any_of(model.begin(), model.end(), [&](const auto& m) {
                                  return !m.second && m.first == key;
                              }));
            }
        }
    }
}

}  // namespace
}  // namespace quillo
