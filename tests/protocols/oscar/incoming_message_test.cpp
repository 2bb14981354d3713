/*
 * Checks the parsing of messages that reach the client, live ones through ParseIncomingMessage and
 * stored ones through ParseIcqServerReply. Each live body is a header with cookie, channel and
 * sender, followed by the TLV that fits the channel: 1 for plain, 2 for rendezvous, 4 for short
 * ICQ messages. The parsed text is compared as UTF-8, whatever encoding it arrived in. The tests
 * also pin down which messages ask for an acknowledgement and the sequence it carries.
 */
#include "protocols/oscar/incoming_message.h"

#include <gtest/gtest.h>

#include "core/model/utc_time.h"

#include "oscar_test_support.h"
#include "protocols/oscar/icq_server_reply.h"

namespace quillo::oscar {
namespace {

using namespace ::quillo::peers::oscar;  // NOLINT(google-build-using-namespace)
using Form = IncomingMessage::Form;

const std::string kCookie = "COOKIE01";

IncomingMessage Parse(const std::string& body, int code_page = 1252) {
    return ParseIncomingMessage(ByteReader(body), code_page);
}

TEST(IncomingMessage, PlainMessageInTheCodePage) {
    // The empty TLV in front must not hide the message behind it. In code page 1252 the byte E9 is
    // é, which becomes C3 A9, and the sender comes out in lower case without its space.
    const auto m =
        Parse(IncomingHeader(kCookie, 1, "Jo Smith") + Tlv(0x0B, "") + PlainMessageTlv("caf\xE9"));
    EXPECT_EQ(m.form, Form::kPlain);
    EXPECT_EQ(m.sender, "josmith");
    EXPECT_EQ(m.text, "caf\xC3\xA9");
    EXPECT_FALSE(m.acknowledge);
    EXPECT_EQ(std::string(m.cookie.begin(), m.cookie.end()), kCookie);
}

TEST(IncomingMessage, PlainMessageInUcs2) {
    // The explicit length 4 is needed because the literal starts with a zero byte, where a plain C
    // string would end.
    const auto m = Parse(IncomingHeader(kCookie, 1, "bob") +
                         PlainMessageTlv(std::string("\x00H\x00i", 4), kCharsetUcs2));
    EXPECT_EQ(m.text, "Hi");
}

// Tags are removed before entities are decoded, so the <b> that comes out of &lt;b&gt; survives as
// text while the real HTML tags are gone.
TEST(IncomingMessage, PlainMessageTagsAndEntities) {
    EXPECT_EQ(
        Parse(IncomingHeader(kCookie, 1, "bob") + PlainMessageTlv("<HTML>&lt;b&gt;hi</HTML>")).text,
        "<b>hi");
}

TEST(IncomingMessage, ShortIcqMessageIsAcknowledgedWithSequenceZero) {
    const auto m = Parse(IncomingHeader(kCookie, 4, "1234") + ShortIcqMessageTlv(1234, "x &gt; y"));
    EXPECT_EQ(m.form, Form::kShortIcq);
    EXPECT_EQ(m.text, "x > y");
    EXPECT_TRUE(m.acknowledge);
    EXPECT_EQ(m.ack_sequence, 0);
}

TEST(IncomingMessage, RendezvousWithMarkerKeepsUtf8) {
    // The 77 given to the data must come back as ack_sequence. With the marker set the bytes are
    // taken as UTF-8; converting them from 1252 would turn each é into two characters.
    const auto m = Parse(IncomingHeader(kCookie, 2, "1234") +
                         RendezvousTlv(kCookie, 1, RendezvousData(77, "\xC3\xA9t\xC3\xA9", true)));
    EXPECT_EQ(m.form, Form::kRendezvous);
    EXPECT_EQ(m.text, "\xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(m.acknowledge);
    EXPECT_EQ(m.ack_sequence, 77);
}

TEST(IncomingMessage, RendezvousWithoutMarkerIsConvertedFromTheCodePage) {
    const auto m = Parse(IncomingHeader(kCookie, 2, "1234") +
                         RendezvousTlv(kCookie, 1, RendezvousData(3, "\xE9", false)));
    EXPECT_EQ(m.text, "\xC3\xA9");
}

TEST(IncomingMessage, RendezvousAcknowledgementCarriesNoMessage) {
    // The 2 replaces the 1 of the message tests above. The text "x" is present but ignored, and
    // acknowledge stays false, or an acknowledgement would itself be acknowledged.
    const auto m = Parse(IncomingHeader(kCookie, 2, "1234") +
                         RendezvousTlv(kCookie, 2, RendezvousData(3, "x", true)));
    EXPECT_EQ(m.form, Form::kNone);
    EXPECT_FALSE(m.acknowledge);
}

TEST(IncomingMessage, SystemSenderIsRecognised) {
    EXPECT_TRUE(
        Parse(IncomingHeader(kCookie, 1, "AOL System Msg") + PlainMessageTlv("x")).FromSystem());
}

TEST(IncomingMessage, SenderIdKeeps20Bytes) {
    // A longer name is cut to its first 20 bytes, not refused.
    EXPECT_EQ(Parse(IncomingHeader(kCookie, 1, std::string(30, 'a')) + PlainMessageTlv("x")).sender,
              std::string(20, 'a'));
}

TEST(IncomingMessage, EveryCutOfAFrameIsReadSafely) {
    // Each prefix of each form: no read leaves the bytes, and a cut never yields text it lacks.
    const std::string frames[] = {
        IncomingHeader(kCookie, 1, "bob") + PlainMessageTlv("hello"),
        IncomingHeader(kCookie, 4, "1234") + ShortIcqMessageTlv(1234, "hello"),
        IncomingHeader(kCookie, 2, "1234") +
            RendezvousTlv(kCookie, 1, RendezvousData(1, "hello", true)),
    };
    for (const std::string& full : frames) {
        for (size_t n = 0; n < full.size(); ++n) {
            const std::string cut = full.substr(0, n);
            const auto m = Parse(cut);
            // Cuts that still contain the whole word may give the text or not; here they need only
            // be parsed without harm.
            if (cut.find("hello") == std::string::npos) {
                EXPECT_TRUE(m.text.empty()) << n;
            }
        }
        // The uncut frame must give its text, otherwise a parser that finds nothing at all would
        // pass the loop above.
        EXPECT_EQ(Parse(full).text, "hello");
    }
}

TEST(IcqServerReply, OfflineMessageAndEnd) {
    const auto reply =
        ParseIcqServerReply(ByteReader(OfflineMessageBody(5555, 1234, "<b>hello</b>")), 1252);
    // The tags are stripped from the stored text and the prefix is put in front of the result.
    EXPECT_EQ(reply.kind, IcqServerReply::Kind::kOfflineMessage);
    EXPECT_EQ(reply.sender, "1234");
    EXPECT_EQ(reply.text, "Offline Msg: hello");
    // Sent 2008-01-02 03:04 UTC, as the server stored it.
    EXPECT_EQ(reply.sent_at, UnixSecondsOfUtc(2008, 1, 2, 3, 4, 0));
    std::string bad_date = OfflineMessageBody(5555, 1234, "x");
    // The date starts with the year, low byte first: D8 07 is 0x07D8, or 2008. The month follows
    // two bytes in, and 13 makes the date invalid; the message is still delivered, just without
    // sent_at.
    const size_t month = bad_date.find(std::string("\xD8\x07\x01\x02", 4)) + 2;
    bad_date[month] = 13;
    const auto undated = ParseIcqServerReply(ByteReader(bad_date), 1252);
    EXPECT_EQ(undated.kind, IcqServerReply::Kind::kOfflineMessage);
    EXPECT_FALSE(undated.sent_at);
    EXPECT_EQ(ParseIcqServerReply(ByteReader(OfflineEndBody(5555)), 1252).kind,
              IcqServerReply::Kind::kOfflineEnd);
    // A one-digit sender number is not taken.
    EXPECT_EQ(ParseIcqServerReply(ByteReader(OfflineMessageBody(5555, 7, "x")), 1252).kind,
              IcqServerReply::Kind::kOther);
}

}  // namespace
}  // namespace quillo::oscar
