/*
 * Drives an MSN session through fake links: a test feeds it server lines and compares the bytes it
 * sends and the events that reach the host. A message for a partner without a chat sits in a
 * slot's queue while the notification connection asks for a switchboard with XFR; the referral
 * opens a second link, where USR, CAL and the partner's JOI come before the queue goes out. An RNG
 * from the server opens a link answered with ANS instead. TakeSent hands over what was sent since
 * the last call, so a forgotten call shows up in the next comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/session/event_codes.h"
#include "protocols/msn/msn_chats.h"
#include "protocols/msn/msn_contact_lists.h"
#include "protocols/msn/msn_mime.h"
#include "tests/protocols/msn/msn_session_fixture.h"

namespace quillo::msn::testing {
namespace {

// The headers expected before each outgoing text. They end with the blank line, so the text
// follows directly, and they are 108 bytes long.
const std::string kTextHeaders =
    "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
    "X-MMS-IM-Format: FN=; EF=; CO=0; CS=0; PF=00\r\n\r\n";

// The size counts headers and text but not the command line: "first" after kTextHeaders gives "MSG
// 3 U 113". No line end follows the payload, so the next command starts right behind its last
// byte.
std::string MsgLine(int id, const std::string& mime) {
    return "MSG " + std::to_string(id) + " U " + std::to_string(mime.size()) + "\r\n" + mime;
}

// The server's form of MSG has the sender's id and name where the client's has a transaction id
// and a type. The name travels percent-encoded and must reach the host as "Friendly Name".
std::string Incoming(const std::string& from, const std::string& mime) {
    return "MSG " + from + " Friendly%20Name " + std::to_string(mime.size()) + "\r\n" + mime;
}

// Only the id is filled in, because the session finds a chat by its partner's id.
ContactRecord Peer(const char* id) {
    ContactRecord c(kMsn);
    c.id = StrView8::FromCString(id);
    return c;
}

// Signed in; after SignedIn the notification's next transaction id is 8.
class MsnChatTest : public MsnSessionTest {
  protected:
    void SetUp() override { SignedIn(); }

    // Answers the pending XFR SB with this id; returns the switchboard's link, connected.
    FakeLink& Referral(int id, const std::string& cookie = "cookie1") {
        // The id must be that of a request still waiting. A reply that matches no slot opens no
        // link, and links.back() below would then be an older connection.
        Notification().Receive("XFR " + std::to_string(id) + " SB 127.0.0.1:1865 CKI " + cookie +
                               "\r\n");
        FakeLink& sb = *network->links.back();
        sb.Connected();
        return sb;
    }

    // An outgoing switchboard up to the partner's arrival.
    FakeLink& Joined(int id, const char* peer) {
        FakeLink& sb = Referral(id);
        // The answer to USR makes the session send CAL 2, and RINGING answers that call. Neither
        // releases the queue; the JOI below does.
        sb.Receive("USR 1 OK me@example.com Me\r\nCAL 2 RINGING 11752013\r\n");
        sb.Receive(std::string("JOI ") + peer + " Bob%20B 268435492\r\n");
        // The handshake is left unread: the first TakeSent after Joined starts with USR 1 and CAL
        // 2 unless the test drops them.
        return sb;
    }

    MsnChats& Chats() { return session->Chats(); }
};

TEST_F(MsnChatTest, MessagesQueuedBeforeTheJoinGoOutInOrderAfterIt) {
    session->SendText(Peer("bob@x.test"), "first");
    session->SendText(Peer("bob@x.test"), "second");
    EXPECT_EQ(Notification().TakeSent(), "XFR 8 SB\r\n");  // one request for the slot

    FakeLink& sb = Referral(8);
    EXPECT_EQ(sb.host, "127.0.0.1");
    EXPECT_EQ(sb.port, 1865);
    // Each switchboard counts its transaction ids from 1, apart from the notification connection.
    // USR takes 1 and CAL takes 2, so the first message on an outgoing switchboard is number 3.
    EXPECT_EQ(sb.TakeSent(), "USR 1 me@example.com cookie1\r\n");
    sb.Receive("USR 1 OK me@example.com Me\r\n");
    EXPECT_EQ(sb.TakeSent(), "CAL 2 bob@x.test\r\n");
    sb.Receive("CAL 2 RINGING 11752013\r\n");
    // Ringing is not yet an arrival. A message written now would reach nobody, so the queue has to
    // stay put.
    EXPECT_EQ(sb.TakeSent(), "");
    EXPECT_EQ(Chats().Slots()[0]->switchboard->SessionId().Sv(), "11752013");
    sb.Receive("JOI bob@x.test Bob%20B 268435492\r\n");
    EXPECT_EQ(sb.TakeSent(),
              MsgLine(3, kTextHeaders + "first") + MsgLine(4, kTextHeaders + "second"));
    EXPECT_EQ(Chats().Slots()[0]->switchboard->Partner().name.Sv(), "Bob B");

    // With the partner present the text skips the queue: it is written at once under the next id,
    // and no further XFR is sent.
    session->SendText(Peer("bob@x.test"), "third");
    EXPECT_EQ(sb.TakeSent(), MsgLine(5, kTextHeaders + "third"));
    EXPECT_EQ(Notification().TakeSent(), "");
}

TEST_F(MsnChatTest, AfterByeANewSwitchboardCarriesTheNextMessage) {
    session->SendText(Peer("bob@x.test"), "hello");
    Notification().TakeSent();
    FakeLink& first = Joined(8, "bob@x.test");
    first.TakeSent();
    first.Receive("BYE bob@x.test\r\n");
    EXPECT_TRUE(first.closed);
    // Counted after the BYE, so that the check below proves that exactly one new link was opened
    // for the next message.
    const size_t links = network->links.size();

    session->SendText(Peer("bob@x.test"), "are you there?");
    EXPECT_EQ(Notification().TakeSent(), "XFR 9 SB\r\n");
    // The ended slot is replaced, not kept beside the new one; otherwise a partner would collect
    // one dead slot for each finished chat.
    ASSERT_EQ(Chats().Slots().size(), 1u);
    FakeLink& second = Joined(9, "bob@x.test");
    EXPECT_EQ(network->links.size(), links + 1);
    // The ids start again at 1 on the new link, so this text is message 3 although the first
    // switchboard had used that number too.
    EXPECT_EQ(second.TakeSent(), "USR 1 me@example.com cookie1\r\nCAL 2 bob@x.test\r\n" +
                                     MsgLine(3, kTextHeaders + "are you there?"));
}

// Seven payloads arrive and three become events. The final "last" also proves that each skipped
// payload was consumed to its exact length, since a miscount would leave the reader inside a body.
TEST_F(MsnChatTest, ReceivedMessagesShownAndNot) {
    session->SendText(Peer("bob@x.test"), "hi");
    Notification().TakeSent();
    FakeLink& sb = Joined(8, "bob@x.test");
    const std::string plain =
        "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n";
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "\x9Fe" would be read as one oversized character.
    sb.Receive(Incoming("bob@x.test", plain + "Gr\xC3\xBC\xC3\x9F"
                                              "e"));
    sb.Receive(Incoming("bob@x.test",
                        "MIME-Version: 1.0\r\nContent-Type: text/x-msmsgscontrol\r\nTypingUser: "
                        "bob@x.test\r\n\r\n\r\n"));
    // The headers match those of the first message, so it is the sender "Hotmail" that keeps this
    // one from the host.
    sb.Receive(Incoming("Hotmail", plain + "system notice"));
    sb.Receive(
        Incoming("bob@x.test", "Content-Type: text/plain\r\nQuillo: YES\r\n\r\nown control"));
    // Without a blank line there is no border between headers and body, so nothing is shown, not
    // even the header text.
    sb.Receive(Incoming("bob@x.test", "Content-Type: text/plain; no blank line follows"));
    sb.Receive(Incoming("bob@x.test", "Content-Type: text/x-mms-emoticon\r\n\r\n:)"));
    sb.Receive(Incoming("bob@x.test", plain + "last"));
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].code, ImEvent::Message);
    EXPECT_EQ(host.events[0].protocol, kMsn);
    EXPECT_EQ(host.events[0].id, "bob@x.test");
    EXPECT_EQ(host.events[0].name, "Friendly Name");
    EXPECT_EQ(host.events[0].text,
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    // The typing notification is no line of the chat: it says that Bob types.
    EXPECT_EQ(host.events[1].code, ImEvent::Typing);
    EXPECT_EQ(host.events[1].id, "bob@x.test");
    EXPECT_EQ(host.events[1].chat_state, kChatStateComposing);
    EXPECT_EQ(host.events[2].text, "last");
}

TEST_F(MsnChatTest, OversizedPayloadKeeps2000BytesAndTheNextLineIsReadCorrectly) {
    session->SendText(Peer("bob@x.test"), "hi");
    Notification().TakeSent();
    FakeLink& sb = Joined(8, "bob@x.test");
    const std::string headers = "Content-Type: text/plain\r\n\r\n";
    // Headers and body come to 2100 bytes together: 28 of headers and 2072 of body.
    const std::string body(2100 - headers.size(), 'b');
    // The JOI arrives in the same read. The 100 bytes beyond the 2000 kept must still be skipped,
    // or they would be taken for the start of a command and the JOI would be lost.
    sb.Receive(Incoming("bob@x.test", headers + body) + "JOI carol@x.test Carol 0\r\n");
    ASSERT_EQ(host.events.size(), 1u);
    // 2000 bytes kept; the body is what follows the headers, at most 1500 of it.
    EXPECT_EQ(host.events[0].text, body.substr(0, 1500));
    // Carol as partner shows that the line after the oversized payload was parsed from its first
    // byte.
    EXPECT_EQ(Chats().Slots()[0]->switchboard->Partner().id.Sv(), "carol@x.test");
}

TEST_F(MsnChatTest, MessageLengthOutOfRangeEndsTheChatConnectionWithAnEvent) {
    session->SendText(Peer("bob@x.test"), "hi");
    Notification().TakeSent();
    FakeLink& sb = Joined(8, "bob@x.test");
    // With a negative length nobody can tell where the payload ends and the next command begins,
    // so the connection cannot be read any further and is closed.
    sb.Receive("MSG bob@x.test Bob -20\r\nJOI carol@x.test Carol 0\r\n");
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].code, ImEvent::MalformedStream);
    EXPECT_EQ(host.events[0].text, "MSN server: payload length out of range: -20");
    EXPECT_TRUE(sb.closed);
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected) << "only the chat is lost";
}

TEST_F(MsnChatTest, TypingGoesOnlyWhereThePartnerIsAndNotBeforeTheUserTypes) {
    // No conversation yet: typing opens none.
    session->SendTyping(Peer("bob@x.test"), kChatStateComposing);
    EXPECT_EQ(Notification().TakeSent(), "");
    // The invitation creates the slot by itself; no XFR is involved. The ANS below returns the
    // cookie first and the session id second, the reverse of their order in RNG.
    Notification().Receive("RNG 876 127.0.0.1:1866 CKI ck.77 bob@x.test Bob%20B\r\n");
    ASSERT_EQ(Chats().Slots().size(), 1u);
    FakeLink& sb = *network->links.back();
    EXPECT_EQ(sb.port, 1866);
    sb.Connected();
    EXPECT_EQ(sb.TakeSent(), "ANS 1 me@example.com ck.77 876\r\n");
    // IRO names a partner who is already in the session, which stands for the JOI of an outgoing
    // chat.
    sb.Receive("IRO 1 1 1 bob@x.test Bob%20B 268435492\r\nANS 1 OK\r\n");
    EXPECT_EQ(sb.TakeSent(), "");
    session->SendTyping(Peer("bob@x.test"), kChatStateComposing);
    session->SendTyping(Peer("bob@x.test"), kChatStatePaused);  // MSN has no pause
    const std::string typing =
        "MIME-Version: 1.0\r\nContent-Type: text/x-msmsgscontrol\r\nTypingUser: me@example.com\r\n"
        "Quillo: YES\r\n\r\n";
    // A single message, so the pause sent nothing. Its id is 2 because an answered switchboard has
    // used only 1, for ANS.
    EXPECT_EQ(sb.TakeSent(), MsgLine(2, typing));
    // Another Quillo's typing shows as typing, never as a message.
    sb.Receive(Incoming("bob@x.test", typing));
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].code, ImEvent::Typing);
    session->SendText(Peer("bob@x.test"), "reply");
    // Typing notices draw from the same counter as texts, so the reply is number 3.
    EXPECT_EQ(sb.TakeSent(), MsgLine(3, kTextHeaders + "reply"));
    EXPECT_EQ(Notification().TakeSent(), "");
}

TEST_F(MsnChatTest, NumberedMessagesAreAcknowledgedOrRefused) {
    MessageRecord message(Peer("bob@x.test"));
    message.SetText("one");
    message.local_id = 11;
    session->SendMessage(message);
    Notification().TakeSent();
    FakeLink& sb = Joined(8, "bob@x.test");
    // A message with a local id goes out with type A in place of U; the server's ACK or NAK for
    // its transaction id then becomes an event carrying that local id.
    const auto acked = [](int id, const std::string& mime) {
        return "MSG " + std::to_string(id) + " A " + std::to_string(mime.size()) + "\r\n" + mime;
    };
    // Cuts off the USR and CAL lines of the handshake, leaving just the message.
    EXPECT_EQ(sb.TakeSent().substr(
                  std::string("USR 1 me@example.com cookie1\r\nCAL 2 bob@x.test\r\n").size()),
              acked(3, kTextHeaders + "one"));
    // Two pieces: delivered only when both are acknowledged.
    message.SetText(std::string(1500, 'a') + "b");
    // The 1500 a's fill one piece and the "b" needs another, so local id 12 covers transactions 4
    // and 5, and "three" becomes 6.
    message.local_id = 12;
    session->SendMessage(message);
    message.SetText("three");
    message.local_id = 13;
    session->SendMessage(message);
    sb.TakeSent();
    // ACK 3 delivers local id 11. ACK 4 settles half of 12, NAK 6 refuses 13, and ACK 5 completes
    // 12, which gives the order 11, 13, 12. The repeated ACK 3 and the unknown 99 must produce
    // nothing.
    sb.Receive("ACK 3\r\nACK 4\r\nNAK 6\r\nACK 5\r\nACK 3\r\nNAK 99\r\n");
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].code, ImEvent::MessageDelivered);
    EXPECT_EQ(host.events[0].local_id, 11u);
    EXPECT_EQ(host.events[0].id, "bob@x.test");
    EXPECT_EQ(host.events[1].code, ImEvent::MessageNotDelivered);
    EXPECT_EQ(host.events[1].local_id, 13u);
    EXPECT_EQ(host.events[2].code, ImEvent::MessageDelivered);
    EXPECT_EQ(host.events[2].local_id, 12u);
}

// Invitation session ids are answered whole up to the field's room; a longer one, or a cookie
// that does not fit, is refused with a log line and never answered cut.
TEST_F(MsnChatTest, InvitationIdsAreAnsweredWholeOrNotAtAll) {
    // The third and fourth rows test both sides of the id limit; the last has a short id, so there
    // it is the cookie alone that causes the refusal.
    const struct {
        std::string session_id;
        std::string cookie;
        bool answered;
    } cases[] = {
        {std::string(31, '3'), "ck", true},
        {std::string(40, '4'), "ck", true},
        {std::string(kSessionIdCapacity, '6'), "ck", true},
        {std::string(kSessionIdCapacity + 1, '7'), "ck", false},
        {"555", std::string(257, 'c'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session_id.size());
        const size_t links = network->links.size();
        host.events.clear();
        Notification().Receive("RNG " + c.session_id + " 127.0.0.1:1866 CKI " + c.cookie +
                               " bob@x.test Bob\r\n");
        if (!c.answered) {
            EXPECT_EQ(network->links.size(), links);
            ASSERT_EQ(host.events.size(), 1u);
            EXPECT_EQ(host.events[0].code, ImEvent::LogLine);
            continue;
        }
        ASSERT_EQ(network->links.size(), links + 1);
        FakeLink& sb = *network->links.back();
        sb.Connected();
        EXPECT_EQ(sb.TakeSent(), "ANS 1 me@example.com " + c.cookie + " " + c.session_id + "\r\n");
        // Ends this chat so that the next round's invitation, also from bob, does not meet a live
        // one.
        sb.PeerClosed();
    }
}

TEST_F(MsnChatTest, UnusableSwitchboardReferralIsAskedForAgainByTheNextMessage) {
    session->SendText(Peer("bob@x.test"), "first");
    EXPECT_EQ(Notification().TakeSent(), "XFR 8 SB\r\n");
    const size_t links = network->links.size();
    // Port 0 cannot be connected to, so no link is opened, but the queued "first" must survive.
    Notification().Receive("XFR 8 SB 127.0.0.1:0 CKI c\r\n");
    EXPECT_EQ(network->links.size(), links);
    // The unusable referral itself triggers the new request, as
    // UnusableReferralTwiceReportsTheQueue shows. This text only joins the queue, hence a single
    // XFR 9 for both.
    session->SendText(Peer("bob@x.test"), "second");
    EXPECT_EQ(Notification().TakeSent(), "XFR 9 SB\r\n");
    FakeLink& sb = Referral(9);
    // No reply to CAL comes here: the JOI alone is enough to release the queue.
    sb.Receive("USR 1 OK me@example.com Me\r\nJOI bob@x.test Bob 0\r\n");
    EXPECT_EQ(sb.TakeSent(), "USR 1 me@example.com cookie1\r\nCAL 2 bob@x.test\r\n" +
                                 MsgLine(3, kTextHeaders + "first") +
                                 MsgLine(4, kTextHeaders + "second"));
}

TEST_F(MsnSessionTest, ListIdsThatDoNotFitAreRefusedNotCut) {
    SignedIn(2, 0);
    // 88 bytes in all, with the seven of the domain part.
    const std::string long_id = std::string(81, 'x') + "@x.test";
    Notification().Receive("LST N=" + long_id + " F=Long C=g-1 1\r\nLST N=ok@x.test F=Ok C=" +
                           std::string(kGuidCapacity + 1, 'g') + " 1\r\n");
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].code, ImEvent::LogLine);  // the id: the contact is not listed
    EXPECT_EQ(host.events[1].code, ImEvent::LogLine);  // the GUID: listed, but without it
    EXPECT_EQ(host.events[2].code, ImEvent::ContactAdded);
    EXPECT_EQ(host.events[2].id, "ok@x.test");
    // A cut GUID would no longer be this contact's, so none is stored at all.
    EXPECT_TRUE(session->Notification().Lists().GuidOf("ok@x.test").IsEmpty());
}

TEST_F(MsnChatTest, InvitationCrossingAnOwnRequestKeepsEachToItsPartner) {
    session->SendText(Peer("alice@x.test"), "for alice");
    EXPECT_EQ(Notification().TakeSent(), "XFR 8 SB\r\n");
    // Bob invites while the request for Alice is outstanding.
    Notification().Receive("RNG 555 127.0.0.1:1866 CKI bobcookie bob@x.test Bob\r\n");
    FakeLink& bob = *network->links.back();
    // Bob's link is the newest one by now, yet the reply carries id 8 and so belongs to the slot
    // waiting for Alice.
    Notification().Receive("XFR 8 SB 127.0.0.1:1865 CKI alicecookie\r\n");
    FakeLink& alice = *network->links.back();
    ASSERT_NE(&alice, &bob);
    alice.Connected();
    bob.Connected();
    EXPECT_EQ(alice.TakeSent(), "USR 1 me@example.com alicecookie\r\n");
    EXPECT_EQ(bob.TakeSent(), "ANS 1 me@example.com bobcookie 555\r\n");
    alice.Receive("USR 1 OK me@example.com Me\r\n");
    EXPECT_EQ(alice.TakeSent(), "CAL 2 alice@x.test\r\n");
    alice.Receive("JOI alice@x.test Alice 0\r\n");
    EXPECT_EQ(alice.TakeSent(), MsgLine(3, kTextHeaders + "for alice"));
    bob.Receive("ANS 1 OK\r\n");
    // Each queue belongs to one slot; text for Alice on Bob's switchboard would be delivered to
    // the wrong person.
    EXPECT_EQ(bob.TakeSent().find("for alice"), std::string::npos);
}

TEST_F(MsnChatTest, InvitationFromAPartnerWaitingForItsOwnSwitchboardTakesOverTheQueue) {
    session->SendText(Peer("bob@x.test"), "queued");
    Notification().TakeSent();
    Notification().Receive("RNG 555 127.0.0.1:1866 CKI bobcookie bob@x.test Bob\r\n");
    // The invitation took over the slot already waiting for bob, so the chat does not split into
    // two.
    ASSERT_EQ(Chats().Slots().size(), 1u);
    FakeLink& sb = *network->links.back();
    sb.Connected();
    sb.Receive("ANS 1 OK\r\n");
    const std::string sent = sb.TakeSent();
    // Message 2, since ANS was the only command before it.
    EXPECT_NE(sent.find(MsgLine(2, kTextHeaders + "queued")), std::string::npos);
    // The late reply to the own request finds no slot waiting for it.
    const size_t links = network->links.size();
    Notification().Receive("XFR 8 SB 127.0.0.1:1865 CKI late\r\n");
    EXPECT_EQ(network->links.size(), links);
}

TEST_F(MsnChatTest, LongTextGoesOutInPiecesWithoutSplittingCharacters) {
    std::string text(1499, 'a');
    // The sign takes three bytes, from 1499 to 1502, so the first piece has to stop at 1499. The
    // second holds the sign and 1497 z's, exactly 1500 bytes, and 503 z's remain for the third.
    text += "\xE2\x82\xAC";  // the euro sign straddles the 1500-byte mark
    text += std::string(2000, 'z');
    session->SendText(Peer("bob@x.test"), text);
    Notification().TakeSent();
    FakeLink& sb = Joined(8, "bob@x.test");
    const std::string expected =
        "USR 1 me@example.com cookie1\r\nCAL 2 bob@x.test\r\n" +
        MsgLine(3, kTextHeaders + std::string(1499, 'a')) +
        MsgLine(4, kTextHeaders + "\xE2\x82\xAC" + std::string(1497, 'z')) +
        MsgLine(5, kTextHeaders + std::string(503, 'z'));
    EXPECT_EQ(sb.TakeSent(), expected);
}

// The queued message cannot reach a partner who is not there: it comes back not delivered.
TEST_F(MsnChatTest, PartnerOfflineEndsTheSwitchboardAndReportsTheQueue) {
    session->SendText(Peer("bob@x.test"), "one");
    Notification().TakeSent();
    FakeLink& sb = Referral(8);
    // The 2 is the id of the CAL, so the error says that this call failed.
    sb.Receive("USR 1 OK me@example.com Me\r\n217 2\r\n");
    ASSERT_TRUE(Chats().Slots()[0]->switchboard->IsEnded());
    EXPECT_TRUE(Chats().Slots()[0]->queue.empty());
    ASSERT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::MessageNotDelivered});
    EXPECT_EQ(host.events[0].id, "bob@x.test");
    EXPECT_EQ(host.events[0].text, "contact offline");
    EXPECT_EQ(Notification().TakeSent(), "");      // asking again would not help
    session->SendText(Peer("bob@x.test"), "two");  // the ended slot is replaced
    EXPECT_EQ(Notification().TakeSent(), "XFR 9 SB\r\n");
    ASSERT_EQ(Chats().Slots().size(), 1u);
    // Only "two" is queued: "one" was already reported and must not be sent later as well.
    EXPECT_EQ(Chats().Slots()[0]->queue.size(), 1u);
}

TEST_F(MsnChatTest, EndingTheSessionSaysGoodbyeOnOpenSwitchboards) {
    session->SendText(Peer("bob@x.test"), "hi");
    Notification().TakeSent();
    FakeLink& sb = Joined(8, "bob@x.test");
    // Both transcripts are fetched before session.reset() so that the links themselves need not be
    // touched after it.
    const auto switchboard_bytes = sb.transcript;
    const auto notification_bytes = Notification().transcript;
    const size_t on_notification = notification_bytes->size();
    session.reset();
    // "hi" and BYE touch because a payload has no line end of its own. BYE is number 4, after the
    // message's 3.
    EXPECT_TRUE(switchboard_bytes->ends_with("hiBYE 4 me@example.com\r\nOUT\r\n"))
        << *switchboard_bytes;
    EXPECT_EQ(notification_bytes->size(), on_notification);
}

// Uses the plain fixture, which does not sign in by itself, so that the message can come before
// the sign-in.
TEST_F(MsnSessionTest, ChatAskedForBeforeSignInWaitsForItInItsQueue) {
    session->SendText(Peer("bob@x.test"), "early");
    Dispatched();
    Challenged();
    network->passport->listener.OnPassportTicket("t=1&p=2");
    Notification().Receive("USR 4 OK me@example.com Me 1 0\r\n");
    session->SendText(Peer("bob@x.test"), "second");
    // Authenticated is not signed in: no switchboard is asked for before the SYN reply.
    EXPECT_EQ(Notification().transcript->find("XFR"), std::string::npos);
    Notification().TakeSent();
    // Drops the last two characters of kSyn to append two zero fields before the line end.
    Notification().Receive(kSyn.substr(0, kSyn.size() - 2) + " 0 0\r\n");
    // The two waiting texts share one request, which follows the status commands and takes the
    // next id after them, 8.
    EXPECT_EQ(Notification().TakeSent(),
              "CHG 6 NLN 268435492\r\n" + UuxLine(7, "") + "XFR 8 SB\r\n");
    session->SendText(Peer("bob@x.test"), "later");
    EXPECT_EQ(Notification().TakeSent(), "");
    Notification().Receive("XFR 8 SB 127.0.0.1:1865 CKI c\r\n");
    FakeLink& sb = *network->links.back();
    sb.Connected();
    sb.Receive("USR 1 OK me@example.com Me\r\nJOI bob@x.test Bob 0\r\n");
    EXPECT_EQ(sb.TakeSent(), "USR 1 me@example.com c\r\nCAL 2 bob@x.test\r\n" +
                                 MsgLine(3, kTextHeaders + "early") +
                                 MsgLine(4, kTextHeaders + "second") +
                                 MsgLine(5, kTextHeaders + "later"));
}

// The local id lets a test tell which message a delivery event is about.
MessageRecord Numbered(const char* to, const std::string& text, uint32_t local_id) {
    MessageRecord message(Peer(to));
    message.SetText(text);
    message.local_id = local_id;
    return message;
}

// A switchboard lost before the partner came is asked for once more; the queue goes out on it.
TEST_F(MsnChatTest, SwitchboardLostBeforeTheJoinIsAskedForOnceMore) {
    session->SendText(Peer("bob@x.test"), "one");
    Notification().TakeSent();
    // The link is lost before USR is even answered, so nothing of the queue was written and asking
    // again cannot send it twice.
    Referral(8).PeerClosed();
    EXPECT_EQ(Notification().TakeSent(), "XFR 9 SB\r\n");
    session->SendText(Peer("bob@x.test"), "two");  // waits for the same request
    EXPECT_EQ(Notification().TakeSent(), "");
    FakeLink& second = Joined(9, "bob@x.test");
    EXPECT_EQ(second.TakeSent(), "USR 1 me@example.com cookie1\r\nCAL 2 bob@x.test\r\n" +
                                     MsgLine(3, kTextHeaders + "one") +
                                     MsgLine(4, kTextHeaders + "two"));
    // The retry is silent; the host hears of a lost switchboard only when the messages are given
    // up.
    EXPECT_TRUE(host.events.empty());
    ASSERT_EQ(Chats().Slots().size(), 1u);
}

// Lost again: the queue comes back not delivered and no third switchboard is asked for; the
// next message starts afresh.
TEST_F(MsnChatTest, SwitchboardLostTwiceBeforeTheJoinReportsTheQueue) {
    session->SendMessage(Numbered("bob@x.test", "one", 21));
    session->SendMessage(Numbered("bob@x.test", "two", 22));
    Notification().TakeSent();
    Referral(8).PeerClosed();
    Notification().TakeSent();
    FakeLink& second = Referral(9);
    // This time the server ends the session itself with OUT, after sign-on but before a JOI. It
    // counts as the second loss just like a closed connection.
    second.Receive("USR 1 OK me@example.com Me\r\nOUT\r\n");
    ASSERT_EQ(host.Codes(),
              (std::vector<ImEvent>{ImEvent::MessageNotDelivered, ImEvent::MessageNotDelivered}));
    EXPECT_EQ(host.events[0].local_id, 21u);
    EXPECT_EQ(host.events[1].local_id, 22u);
    EXPECT_EQ(host.events[0].text, "chat closed");
    EXPECT_EQ(Notification().TakeSent(), "");
    session->SendText(Peer("bob@x.test"), "three");
    // The limit of one retry belongs to the old queue, so a new message may ask again.
    EXPECT_EQ(Notification().TakeSent(), "XFR 10 SB\r\n");
    EXPECT_EQ(host.events.size(), 2u);
}

// Written but not acknowledged when the switchboard goes: reported once per message, however
// many pieces it had; acknowledged ones are not reported again.
TEST_F(MsnChatTest, UnacknowledgedMessagesAreReportedOnceWhenTheSwitchboardEnds) {
    session->SendMessage(Numbered("bob@x.test", "one", 31));
    Notification().TakeSent();
    FakeLink& sb = Joined(8, "bob@x.test");
    session->SendMessage(Numbered("bob@x.test", std::string(1500, 'a') + "b", 32));
    // ACK 4 covers only the first piece of message 32; piece 5 is still open when BYE arrives, so
    // the whole message counts as not delivered and is reported once.
    sb.Receive("ACK 3\r\nACK 4\r\nBYE bob@x.test\r\n");
    ASSERT_EQ(host.Codes(),
              (std::vector<ImEvent>{ImEvent::MessageDelivered, ImEvent::MessageNotDelivered}));
    EXPECT_EQ(host.events[1].local_id, 32u);
    EXPECT_EQ(host.events[1].text, "chat closed");
    EXPECT_EQ(Notification().TakeSent(), "");  // nothing was queued: nothing to ask again for
}

TEST_F(MsnChatTest, UnusableReferralTwiceReportsTheQueue) {
    session->SendMessage(Numbered("bob@x.test", "one", 41));
    Notification().TakeSent();
    Notification().Receive("XFR 8 SB 127.0.0.1:0 CKI c\r\n");
    EXPECT_EQ(Notification().TakeSent(), "XFR 9 SB\r\n");
    Notification().Receive("XFR 9 SB 127.0.0.1:0 CKI c\r\n");
    // One log line for each referral that could not be used, then the message itself.
    ASSERT_EQ(host.Codes(), (std::vector<ImEvent>{ImEvent::LogLine, ImEvent::LogLine,
                                                  ImEvent::MessageNotDelivered}));
    EXPECT_EQ(host.events[2].local_id, 41u);
    EXPECT_EQ(host.events[2].text, "chat address unusable");
}

TEST_F(MsnChatTest, RefusedRequestReportsOnlyItsOwnSlot) {
    session->SendMessage(Numbered("bob@x.test", "to bob", 51));
    session->SendMessage(Numbered("amy@x.test", "to amy", 52));
    EXPECT_EQ(Notification().TakeSent(), "XFR 8 SB\r\nXFR 9 SB\r\n");
    // 800 carries the id of amy's request, so only her slot fails. 77 belongs to no request and
    // causes no event.
    Notification().Receive("800 9\r\n201 77\r\n");
    ASSERT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::MessageNotDelivered});
    EXPECT_EQ(host.events[0].id, "amy@x.test");
    EXPECT_EQ(host.events[0].text, "chat refused: 800");
    FakeLink& sb = Joined(8, "bob@x.test");
    EXPECT_NE(sb.TakeSent().find("to bob"), std::string::npos);
}

TEST_F(MsnChatTest, NotificationLostWhileASwitchboardIsAskedForReportsTheQueue) {
    session->SendMessage(Numbered("bob@x.test", "one", 61));
    Notification().PeerClosed();
    // The message is reported before the service goes offline, while 61 can still be tied to a
    // running service.
    ASSERT_EQ(host.Codes(),
              (std::vector<ImEvent>{ImEvent::MessageNotDelivered, ImEvent::ServiceOffline}));
    EXPECT_EQ(host.events[0].local_id, 61u);
    EXPECT_EQ(host.events[0].text, "signed out");
}

// A redirect starts the ids afresh: the request is asked again once signed in on the new server.
TEST_F(MsnChatTest, RequestsAreAskedAgainAfterARedirect) {
    session->SendText(Peer("bob@x.test"), "one");
    // NS instead of SB: the reply sends the client to another notification server, not to a
    // switchboard.
    Notification().Receive("XFR 9 NS 10.0.0.9:1865 U D\r\n");
    Challenged();
    network->passport->listener.OnPassportTicket("t=1&p=2");
    Notification().Receive("USR 4 OK me@example.com Me 1 0\r\n");
    Notification().Receive(kSyn.substr(0, kSyn.size() - 2) + " 0 0\r\n");
    EXPECT_TRUE(Notification().TakeSent().ends_with("XFR 8 SB\r\n"));
    FakeLink& sb = Joined(8, "bob@x.test");
    // The text survived the change of servers in its slot's queue, and the check below confirms
    // that it was not reported as failed on the way.
    EXPECT_NE(sb.TakeSent().find(MsgLine(3, kTextHeaders + "one")), std::string::npos);
    EXPECT_TRUE(host.Codes() == std::vector<ImEvent>{ImEvent::SignedIn});
}

// A switchboard that never comes, or whose partner never joins, is given up after a whole
// keep-alive interval: asked for once more, then the queue is reported.
TEST_F(MsnChatTest, SwitchboardThatNeverComesIsGivenUpAtTheKeepAlive) {
    session->SendMessage(Numbered("bob@x.test", "one", 71));
    Notification().TakeSent();
    session->KeepAlive();  // the interval begins
    EXPECT_EQ(Notification().TakeSent(), "PNG\r\n");
    session->KeepAlive();  // no referral came in it
    // The request was already waiting at the previous call, so a whole interval has passed without
    // a referral and the one retry is spent here.
    EXPECT_EQ(Notification().TakeSent(), "PNG\r\nXFR 9 SB\r\n");
    FakeLink& sb = Referral(9);
    sb.Receive("USR 1 OK me@example.com Me\r\nCAL 2 RINGING 11752013\r\n");
    // A new interval starts with the new link. Ringing alone does not count as a join, so the call
    // after this one gives up.
    session->KeepAlive();
    EXPECT_TRUE(host.events.empty());
    sb.TakeSent();
    session->KeepAlive();  // the partner did not join in it
    EXPECT_EQ(sb.TakeSent(), "OUT\r\n");
    EXPECT_TRUE(sb.closed);
    ASSERT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::MessageNotDelivered});
    EXPECT_EQ(host.events[0].local_id, 71u);
    EXPECT_EQ(host.events[0].text, "no answer");
    session->KeepAlive();
    session->KeepAlive();
    EXPECT_EQ(host.events.size(), 1u);
    // One PNG for each of the four calls since the last check and no XFR: nothing remains to be
    // asked for.
    EXPECT_EQ(Notification().TakeSent(), "PNG\r\nPNG\r\nPNG\r\nPNG\r\n");
}

// A referral or a join inside the interval is progress: nothing is given up.
TEST_F(MsnChatTest, KeepAliveLeavesAChatThatMovesOn) {
    session->SendText(Peer("bob@x.test"), "one");
    session->KeepAlive();
    FakeLink& sb = Joined(8, "bob@x.test");
    // The join came between two calls, so the wait that began with the first one is over.
    session->KeepAlive();
    session->SendText(Peer("bob@x.test"), "two");
    session->KeepAlive();
    session->KeepAlive();
    EXPECT_FALSE(sb.closed);
    EXPECT_TRUE(host.events.empty());
    EXPECT_NE(sb.TakeSent().find(MsgLine(4, kTextHeaders + "two")), std::string::npos);
}

TEST(MsnMime, TextPiecesAndMessages) {
    EXPECT_EQ(NextTextPiece("abc", 5), 3);
    EXPECT_EQ(NextTextPiece("abcdef", 5), 5);
    // The last character occupies bytes 4 and 5; a cut at 5 would separate them, so the piece ends
    // before it.
    EXPECT_EQ(NextTextPiece("abcd\xC3\xA9", 5), 4);
    EXPECT_EQ(NextTextPiece("\x80\x80\x80\x80\x80\x80\x80", 5), 5);  // not UTF-8: cut at the limit
    StrBuf8<kMimeCapacity> mime;
    // A full piece fits together with its headers, whereas a text as long as the whole buffer
    // leaves them no room and must be refused.
    EXPECT_TRUE(BuildTextMessage(std::string(kTextPieceMax, 'x'), mime));
    EXPECT_FALSE(BuildTextMessage(std::string(kMimeCapacity, 'x'), mime));
}

}  // namespace
}  // namespace quillo::msn::testing
