/*
 * Builds outgoing YMSG packets in fixed-size buffers and compares them byte for byte with
 * written-out expectations. AppendYmsgPair fills a body, YmsgSessionIdFor picks the id that suits
 * the service, and WriteYmsgPacket puts the 20-byte header in front of the body. YmsgNumber goes
 * the other way, from received text to a number.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocols/yahoo/ymsg_packet.h"

namespace quillo {
namespace {

std::string Bytes(StrView8 s) { return s.ToStd(); }

TEST(YmsgPacket, ChallengeRequestForAlice) {
    StrBuf8<100> body;
    AppendYmsgPair(body, "1", "alice");
    EXPECT_EQ(Bytes(body), std::string("1\xC0\x80"
                                       "alice\xC0\x80"));

    StrBuf8<kYmsgPacketCapacity> packet;
    ASSERT_TRUE(WriteYmsgPacket(packet, kYmsgChallenge, 0,
                                YmsgSessionIdFor(kYmsgChallenge, 0x11223344), body));
    // The length 0x0A is the body's 1 + 2 + 5 + 2 bytes. The explicit 20 is needed because the
    // literal holds zero bytes, at which a plain string constructor would stop.
    const std::string header("YMSG\x00\x0B\x00\x00\x00\x0A\x00\x57\x00\x00\x00\x00\x00\x00\x00\x00",
                             20);
    EXPECT_EQ(Bytes(packet), header + Bytes(body));
}

TEST(YmsgPacket, StatusAndSessionIdAreBigEndian) {
    StrBuf8<kYmsgPacketCapacity> packet;
    ASSERT_TRUE(WriteYmsgPacket(packet, kYmsgMessage, -1, 0x5A55AA56, ""));
    EXPECT_EQ(Bytes(packet).substr(8),
              std::string("\x00\x00\x00\x06\xFF\xFF\xFF\xFF\x5A\x55\xAA\x56", 12));
}

TEST(YmsgPacket, SessionIdRule) {
    constexpr int32_t server = 0x01020304;
    EXPECT_EQ(YmsgSessionIdFor(kYmsgLoginStart, server), 0);
    EXPECT_EQ(YmsgSessionIdFor(kYmsgChallenge, server), 0);
    EXPECT_EQ(YmsgSessionIdFor(kYmsgLoginAnswer, server), 0x5A55AA56);
    for (uint8_t service : {kYmsgMessage, kYmsgPresenceAway, kYmsgKeepAlive, kYmsgAddContact})
        EXPECT_EQ(YmsgSessionIdFor(service, server), server) << int(service);
}

TEST(YmsgPacket, PairThatDoesNotFit) {
    // Key, two separators and value need 1 + 4 + 5 bytes.
    StrBuf8<10> exact;
    EXPECT_TRUE(AppendYmsgPair(exact, "1", "alice"));
    EXPECT_EQ(exact.Length(), 10);

    // A value that does not fit is dropped whole, not cut, so 1 + 2 + 0 + 2 = 5 of the 9 bytes are
    // used.
    StrBuf8<9> short_of_value;
    EXPECT_FALSE(AppendYmsgPair(short_of_value, "1", "alice"));
    EXPECT_EQ(Bytes(short_of_value),
              std::string("1\xC0\x80\xC0\x80"));  // the key goes with an empty value

    // Even with its empty value this pair needs 2 + 2 + 0 + 2 = 6 bytes, so nothing is written.
    StrBuf8<4> short_of_key;
    EXPECT_FALSE(AppendYmsgPair(short_of_key, "14", ""));
    EXPECT_TRUE(short_of_key.IsEmpty());
}

TEST(YmsgPacket, NumbersAsText) {
    StrBuf8<40> body;
    AppendYmsgPair(body, "10", int64_t{-1});
    AppendYmsgPair(body, "11", int64_t{1515563606});
    EXPECT_EQ(Bytes(body), std::string("10\xC0\x80-1\xC0\x80"
                                       "11\xC0\x80"
                                       "1515563606\xC0\x80"));
}

TEST(YmsgPacket, BodyTooLargeForTheBufferIsRefused) {
    // The header's 20 bytes and 11 of body make 31, one more than fits.
    StrBuf8<30> packet;
    EXPECT_FALSE(WriteYmsgPacket(packet, kYmsgMessage, 0, 0, "0123456789A"));
    EXPECT_TRUE(packet.IsEmpty());
}

TEST(YmsgPacket, ReceivedNumbers) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Characters count as digits by their distance from '0': 1a gives 1 * 10 + (97 - 48) = 59.
    // 4294967295 wraps around 2^32 to -1.
    for (const Case& c : {Case{"", 0}, Case{"0", 0}, Case{"12", 12}, Case{"999", 999},
                          Case{"1515563606", 1515563606}, Case{"4294967295", -1}, Case{"1a", 59}})
        EXPECT_EQ(YmsgNumber(StrView8::FromCString(c.text)), c.value) << c.text;
}

}  // namespace
}  // namespace quillo
