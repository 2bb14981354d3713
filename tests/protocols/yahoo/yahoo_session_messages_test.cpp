#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "tests/protocols/yahoo/yahoo_session_fixture.h"

namespace quillo::testing {
namespace {

TEST_F(YahooSessionTest, IncomingMessagesLoseTheirMarkup) {
    SignIn();
    host.events.clear();
    server->PushMessage("Amy", "<FADE #ff0000,#0000ff>hello</FADE> world");
    server->PushMessage("stranger", "\x1b[1mbold\x1b[x1m");
    server->Push(
        6, 1,
        {{"4", "bob"}, {"14", "<font face=\"Arial\">hi</font>"}, {"4", "carl"}, {"14", "second"}});
    DeliverPushed();
    const auto messages = host.Events(ImEvent::Message);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].id, "amy");
    EXPECT_EQ(messages[0].group, "Friends");  // a known sender comes with its entry
    EXPECT_EQ(messages[0].text, "hello world");
    EXPECT_EQ(messages[1].id, "stranger");
    EXPECT_EQ(messages[1].protocol, kYahoo);
    EXPECT_EQ(messages[1].text, "bold");
    EXPECT_EQ(messages[2].text, "hi</font>");
    EXPECT_EQ(messages[3].id, "carl");
    EXPECT_EQ(messages[3].text, "second");
}

TEST_F(YahooSessionTest, OfflineMessagesKeepTheTimeTheyWereSent) {
    SignIn();
    host.events.clear();
    server->Push(6, 1,
                 {{"4", "bob"},
                  {"14", "while you were out"},
                  {"15", "1798142460"},
                  {"4", "carl"},
                  {"14", "no stamp"},
                  {"4", "dora"},
                  {"14", "bad stamp"},
                  {"15", "12x4"},
                  {"4", "eve"},
                  {"14", "stamped"},
                  {"15", "1031699305"}});
    DeliverPushed();
    const auto messages = host.Events(ImEvent::Message);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].time, platform::LocalTimeOfUnixSeconds(1798142460));
    // Without a stamp of its own a message is not given the next one's.
    EXPECT_EQ(messages[1].time.year, 0);
    EXPECT_EQ(messages[2].time.year, 0);
    EXPECT_EQ(messages[3].text, "stamped");
    EXPECT_EQ(messages[3].time, platform::LocalTimeOfUnixSeconds(1031699305));
}

TEST_F(YahooSessionTest, SenderIdTooLongIsRefusedNotCut) {
    SignIn();
    host.events.clear();
    const std::string long_id(81, 'z');
    server->Push(6, 1, {{"4", long_id}, {"14", "not shown"}, {"4", "bob"}, {"14", "shown"}});
    DeliverPushed();
    const auto messages = host.Events(ImEvent::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, "bob");
    EXPECT_EQ(messages[0].text, "shown");
    EXPECT_EQ(host.Events(ImEvent::LogLine).size(), 1u);
}

TEST_F(YahooSessionTest, MessageWithoutTextEndsTheList) {
    SignIn();
    host.events.clear();
    server->Push(6, 1, {{"4", "bob"}, {"15", "1234"}, {"4", "carl"}});
    DeliverPushed();
    EXPECT_TRUE(host.Events(ImEvent::Message).empty());
}

TEST_F(YahooSessionTest, ContactNoticeCarriesPresenceAndMessages) {
    SignIn();
    host.events.clear();
    server->Push(15, 0, {{"7", "amy"}, {"10", "2"}, {"4", "amy"}, {"14", "offline note"}});
    DeliverPushed();
    EXPECT_EQ(host.Codes(), (std::vector<ImEvent>{ImEvent::ContactStatus,
                                                  ImEvent::StatusTextChanged, ImEvent::Message}));
    EXPECT_EQ(host.events[2].text, "offline note");
}

TEST_F(YahooSessionTest, SendMessagePacket) {
    SignIn();
    Sent();
    MessageRecord message(*Contact("amy"));
    message.SetText("hi there");
    session->SendMessage(message);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].service, 6);
    // The status field holds the same fixed number as the login answer, while the session id is
    // now the one from the script.
    EXPECT_EQ(sent[0].status, 0x5A55AA56u);
    EXPECT_EQ(sent[0].session_id, server->script().session_id);
    EXPECT_EQ(sent[0].pairs, (YmsgPeerPairs{{"0", "alice"},
                                            {"1", "alice"},
                                            {"5", "amy"},
                                            {"14", "hi there"},
                                            {"97", "1"},
                                            {"63", ";0"},
                                            {"64", "0"}}));
}

TEST_F(YahooSessionTest, LongMessageGoesOutInPiecesCutBetweenCharacters) {
    SignIn();
    Sent();
    std::string text;
    while (text.size() < 5000) text += "abc \xE2\x82\xAC ";  // with three-byte characters
    MessageRecord message(*Contact("amy"));
    message.SetText(text);
    session->SendMessage(message);
    const auto sent = Sent();
    ASSERT_GT(sent.size(), 2u);
    std::string joined;
    for (const YmsgPeerPacket& p : sent) {
        EXPECT_LE(p.body_length, 1830);
        const std::string piece = p.Value("14");
        ASSERT_FALSE(piece.empty());
        // In UTF-8 the later bytes of a character have 10 as their top bits. A piece starting with
        // E2 gives C0 and passes; one starting with 82 gives 80 and fails.
        EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80)
            << "a piece starts inside a character";
        joined += piece;
    }
    // Joining the pieces in order shows that no byte was lost or sent twice at a cut.
    EXPECT_EQ(joined, text);
}

TEST_F(YahooSessionTest, SetStatusTable) {
    SignIn();
    Sent();
    struct Case {
        int32_t status;
        int service;  // 0: nothing is sent
        const char* value;
    };
    // Online has a service of its own with an empty body; the other statuses that are sent use
    // service 3 with a value under key 10. Free for chat and the unknown 77 send nothing.
    const Case cases[] = {{kStatusOffline, 3, "1515563606"},
                          {kStatusOnline, 4, nullptr},
                          {kStatusBusy, 3, "2"},
                          {kStatusFreeForChat, 0, nullptr},
                          {kStatusNotAvailable, 3, "999"},
                          {kStatusAway, 3, "9"},
                          {kStatusInvisible, 3, "12"},
                          {77, 0, nullptr}};
    for (const Case& c : cases) {
        session->SetStatus(c.status);
        const auto sent = Sent();
        if (c.service == 0) {
            EXPECT_TRUE(sent.empty()) << c.status;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.status;
        EXPECT_EQ(sent[0].service, c.service);
        EXPECT_EQ(sent[0].status, 0u);
        if (c.value == nullptr)
            EXPECT_TRUE(sent[0].pairs.empty());
        else
            EXPECT_EQ(sent[0].pairs, (YmsgPeerPairs{{"10", c.value}}));
    }
}

TEST_F(YahooSessionTest, StatusWithText) {
    SignIn();
    Sent();
    session->SetStatusWithText(kStatusOnline, "around");
    session->SetStatusWithText(kStatusBusy, "working");
    // An empty text falls back to the plain packet: key 10 is "9" for away, not "99" with an empty
    // key 19.
    session->SetStatusWithText(kStatusAway, "");
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].pairs,
              (YmsgPeerPairs{{"10", "99"}, {"19", "around"}, {"47", "0"}, {"97", "1"}}));
    EXPECT_EQ(sent[1].Value("47"), "1");
    EXPECT_EQ(sent[2].pairs, (YmsgPeerPairs{{"10", "9"}}));
}

TEST_F(YahooSessionTest, KeepAlive) {
    SignIn();
    Sent();
    session->KeepAlive();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].service, 18);
    EXPECT_EQ(sent[0].body_length, 0);
    EXPECT_EQ(sent[0].session_id, server->script().session_id);
}

// A server that announces a body and never sends all of it would hold the session for ever.
TEST_F(YahooSessionTest, PacketLeftUnfinishedOverAWholeKeepAlivePeriodEndsTheConnection) {
    SignIn();
    host.events.clear();
    const std::string packet = YmsgPeerBytes(kYmsgMessage, 0, 1, {{"4", "amy"}, {"14", "hi"}});
    Deliver(packet.substr(0, packet.size() - 3));
    session->KeepAlive();  // the packet may still be on its way
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
    session->KeepAlive();
    EXPECT_EQ(host.Codes(),
              (std::vector<ImEvent>{ImEvent::MalformedStream, ImEvent::ServiceOffline}));
    EXPECT_EQ(host.events[0].text,
              "Yahoo server: a packet left unfinished for a whole keep-alive period");
    EXPECT_TRUE(link().disconnected);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
}

TEST_F(YahooSessionTest, PacketsCompletedBetweenKeepAlivesKeepTheConnection) {
    SignIn();
    const std::string packet = YmsgPeerBytes(kYmsgMessage, 0, 1, {{"4", "amy"}, {"14", "hi"}});
    Deliver(packet.substr(0, 10));
    session->KeepAlive();
    Deliver(packet.substr(10) + packet.substr(0, 10));  // one done, the next one begun
    session->KeepAlive();
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
}

TEST_F(YahooSessionTest, UnknownServicesAreIgnored) {
    SignIn();
    host.events.clear();
    // Both packets hold keys that would be a valid presence or message, so the service number
    // alone must keep them from being handled.
    Deliver(YmsgPeerBytes(75, 0, 1, {{"7", "amy"}, {"10", "2"}}));
    Deliver(YmsgPeerBytes(241, 0, 1, {{"4", "amy"}, {"14", "x"}}));
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace quillo::testing
