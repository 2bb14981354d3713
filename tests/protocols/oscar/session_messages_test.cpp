/*
 * Drives a signed-on OscarSession through scripted links and checks instant messages byte by byte
 * in both directions. Outgoing text passes through SendMessage and is read back from the frames
 * the link recorded; incoming frames are fed to the link and show up as host events, some with a
 * reply frame. SignOn ends by draining the sign-on frames, so the frame counts here cover what the
 * test itself caused. The expected layouts are spelled out field by field, so a change to the
 * writer's wire format shows up here.
 */
#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "oscar_test_support.h"
#include "protocols/oscar/capabilities.h"

namespace quillo::oscar::test {
namespace {

class OscarMessages : public SessionFixture {
  protected:
    // Takes the protocol from account, which Start fills in, so call this after Start or SignOn.
    MessageRecord To(StrView8 id, StrView8 text) {
        ContactRecord contact(account.protocol);
        contact.id.Assign(id);
        MessageRecord message(contact);
        message.SetText(text);
        return message;
    }
    // Puts a contact on the host's list under the account's protocol. Its flags and status decide
    // between a rendezvous and a plain message, so list it before sending.
    void ListContact(StrView8 id, int32_t flags, int32_t status) {
        ContactRecord c(account.protocol);
        c.id.Assign(id);
        c.flags = flags;
        c.status = status;
        host.List(c);
    }
    // The newest link: the main connection once SignOn has run, but still the login one after
    // Start alone.
    ScriptedLink& main() { return links.last(); }
};

// The text of a sent plain message: TLV 0x02 after the recipient, its message fragment.
std::string PlainText(const SentFrame& f) {
    // Skips the 10-byte SNAC header, the 8-byte cookie and the 2-byte channel. The recipient is a
    // length byte and its text, so for "buddy" the TLVs start at 20 + 1 + 5 = 26.
    const size_t recipient = 10 + 8 + 2;
    const size_t tlvs = recipient + 1 + static_cast<uint8_t>(f.body[recipient]);
    const auto tlv = FindTlv(f.body, tlvs, 0x02);
    if (!tlv) return "<none>";
    // Drops the 8-byte features fragment, then the text fragment's 8 bytes of id, length and
    // character set.
    return tlv->substr(8 + 8);
}

TEST_F(OscarMessages, PlainMessageLayout) {
    SignOn(kIcq, "123456", "secret");
    session->SendMessage(To("654321", "caf\xC3\xA9"));
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    const SentFrame& f = frames[0];
    EXPECT_TRUE(f.Is(0x04, 0x06));
    EXPECT_EQ(f.request_id(), session->writer().message_counter());
    // Starting at 18 leaves out the header and the cookie. The fragment length 8 is 4 bytes of
    // character set plus 4 of text, as the two UTF-8 bytes of the accented letter become the
    // single byte E9.
    EXPECT_EQ(f.body.substr(18), U16(1) + ShortString("654321") +
                                     Tlv(0x02, Bytes({5, 1, 0, 4, 1, 2, 1, 1, 1, 1}) + U16(8) +
                                                   U16(0) + U16(0) + "caf\xE9") +
                                     Tlv(0x03, "") + Tlv(0x06, ""));
}

TEST_F(OscarMessages, RendezvousForAnOnlineIcqContactWithBothCapabilities) {
    SignOn(kIcq, "123456", "secret");
    ListContact("654321", kFlagServerRelay | kFlagUtf8, 1);
    session->SendMessage(To("654321", "\xC3\xA9t\xC3\xA9"));
    session->SendMessage(To("654321", "again"));
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    const SentFrame& f = frames[0];
    EXPECT_EQ(f.body.substr(18, 2), U16(2));
    // The cookie is taken from the frame itself, since the rendezvous TLV has to repeat the one in
    // the message header.
    const std::string cookie = f.body.substr(10, 8);
    const std::string expected =
        RendezvousTlv(cookie, 1, RendezvousData(0, "\xC3\xA9t\xC3\xA9", true)) + Tlv(0x03, "");
    // The 7 bytes after the channel are the recipient: a length byte and six digits.
    EXPECT_EQ(f.body.substr(20 + 7), expected);
    // The rendezvous sequence counts on.
    EXPECT_NE(frames[1].body.find(RendezvousData(1, "again", true)), std::string::npos);
    EXPECT_NE(frames[1].body.substr(10, 8), cookie);
}

struct PathCase {
    const char* name;
    int32_t service;
    int32_t flags;
    int32_t status;
};

// Each case misses one condition for a rendezvous: being online, the UTF-8 flag, the relay flag,
// or the ICQ service.
class OscarMessagePath : public OscarMessages, public ::testing::WithParamInterface<PathCase> {};

INSTANTIATE_TEST_SUITE_P(Plain, OscarMessagePath,
                         ::testing::Values(PathCase{"IcqOffline", kIcq,
                                                    kFlagServerRelay | kFlagUtf8, 0},
                                           PathCase{"IcqNoUtf8", kIcq, kFlagServerRelay, 1},
                                           PathCase{"IcqNoRelay", kIcq, kFlagUtf8, 5},
                                           PathCase{"Aol", kAol, kFlagServerRelay | kFlagUtf8, 1}),
                         [](const auto& info) { return info.param.name; });

TEST_P(OscarMessagePath, GoesAsAPlainMessageInTheCodePage) {
    SignOn(GetParam().service, "123456", "secret");
    ListContact("buddy", GetParam().flags, GetParam().status);
    session->SendMessage(To("buddy", "\xC3\xA9"));
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body.substr(18, 2), U16(1));
    EXPECT_EQ(PlainText(frames[0]), "\xE9");
}

TEST_F(OscarMessages, LongTextIsSplitIntoWholeFramesInOrder) {
    SignOn(kIcq, "123456", "secret");
    std::string text;
    for (int i = 0; i < 2000; ++i) text += static_cast<char>('a' + i % 26);
    session->SendMessage(To("654321", text));
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    std::string joined;
    for (const auto& f : frames) {
        // The recorded body lacks the 6-byte FLAP header, so it is added back before comparing
        // with the 1600-byte frame limit.
        EXPECT_LE(f.body.size() + 6, 1600u);
        joined += PlainText(f);
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(frames[1].request_id(), frames[0].request_id() + 1);
}

TEST_F(OscarMessages, CommandsBeforeReadyAreDropped) {
    Start(kIcq, "123456", "secret");
    // The link is open but no server hello has arrived, so the session is still signing on.
    links.last().Open();
    session->SendMessage(To("654321", "hi"));
    EXPECT_TRUE(links.last().TakeFrames().empty());
}

TEST_F(OscarMessages, IncomingPlainMessageIsReportedAsAMessage) {
    SignOn(kAol, "me", "secret");
    // Covers two clean-ups at once: markup is stripped from the text, and the sender's name is
    // lowered and loses its space to become the id.
    main().Receive(
        Flap(2, IncomingHeader("12345678", 1, "Jo Smith") + PlainMessageTlv("a<b>c</b>")));
    const auto events = host.Events(ImEvent::Message);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, "josmith");
    EXPECT_EQ(events[0].text, "ac");
    EXPECT_EQ(events[0].protocol, kAol);
    EXPECT_TRUE(main().TakeFrames().empty());  // no acknowledgement for plain messages
}

TEST_F(OscarMessages, SystemMessagesAreNeverShown) {
    SignOn(kAol, "me", "secret");
    main().Receive(
        Flap(2, IncomingHeader("12345678", 1, "aolsystemmsg") + PlainMessageTlv("maintenance")));
    EXPECT_TRUE(host.Events(ImEvent::Message).empty());
}

TEST_F(OscarMessages, RendezvousMessageIsAcknowledgedWithItsSequence) {
    SignOn(kIcq, "123456", "secret");
    main().Receive(Flap(2, IncomingHeader("ABCDEFGH", 2, "654321") +
                               RendezvousTlv("ABCDEFGH", 1, RendezvousData(0x0102, "hey", true))));
    ASSERT_EQ(host.Events(ImEvent::Message).size(), 1u);
    EXPECT_EQ(host.Events(ImEvent::Message)[0].text, "hey");
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x04, 0x0B));
    // The reply repeats the cookie, channel and sender. The sequence 0x0102 has two different
    // bytes, so a swapped byte order would show in either of its two little-endian copies.
    const std::string expected = "ABCDEFGH" + U16(2) + ShortString("654321") + U16(3) +
                                 Bytes({0, 0x33, 0, 8}) + std::string(16, '\0') + U16(0) + U32(3) +
                                 U8(0) + U16Le(0x0102) + Bytes({0, 0x16}) + U16Le(0x0102) +
                                 std::string(12, '\0') + U8(1) + U8(0) + U16(0) + U16(0) + U16(0);
    EXPECT_EQ(frames[0].body.substr(10), expected);
}

TEST_F(OscarMessages, OfflineMessagesThenOneDeleteRequest) {
    SignOn(kIcq, "5555", "secret");
    main().Receive(Flap(2, OfflineMessageBody(5555, 1234, "hello")));
    main().Receive(Flap(2, OfflineMessageBody(5555, 4321, "second")));
    main().Receive(Flap(2, OfflineEndBody(5555)));
    const auto events = host.Events(ImEvent::Message);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, "1234");
    EXPECT_EQ(events[0].text, "Offline Msg: hello");
    EXPECT_TRUE(events[0].name.empty());
    // Frames are taken after both messages and the end marker, so a delete request per message
    // would make the count wrong.
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x15, 0x02));
    EXPECT_EQ(frames[0].request_id(), 0x00020002u);
    // The inner length 8 covers the 4-byte account number, the 2-byte command and the 2-byte
    // sequence, which must equal the sequence of the carrying frame.
    EXPECT_EQ(frames[0].body.substr(10),
              Tlv(1, U16Le(8) + U32Le(5555) + U16Le(62) + U16(frames[0].sequence)));
}

TEST_F(OscarMessages, MissedMessagesNameTheSender) {
    SignOn(kAol, "me", "secret");
    main().Receive(Flap(2, MissedMessagesBody("Big Sender")));
    const auto events = host.Events(ImEvent::MissedMessages);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, "bigsender");
}

}  // namespace
}  // namespace quillo::oscar::test
