// Stream management on a fake connection: the counts the client acknowledges, the stanzas it
// keeps until the server confirms them, and the resumption of a lost stream, which resends
// exactly the unconfirmed ones; a failed resumption reports the messages that may be lost.
#include <gtest/gtest.h>

#include <string>

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "tests/protocols/xmpp/session_fixture.h"

namespace quillo::xmpp {
namespace {

using testing::Header;
using testing::kModernHeader;
using testing::Lines;

const std::string kSasl = "xmlns='urn:ietf:params:xml:ns:xmpp-sasl'";
const std::string kSm = "xmlns='urn:xmpp:sm:3'";
const std::string kPlainAuth =
    "<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"PLAIN\">AG1lAHNlY3JldA==</auth>";
const std::string kFeatures =
    "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN"
    "</mechanism></mechanisms></stream:features>";
const std::string kBoundFeatures =
    "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/><sm "
    "xmlns='urn:xmpp:sm:3'/></stream:features>";
const std::string kBind =
    "<iq type=\"set\" id=\"Quillobind\"><bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\">"
    "<resource>Quillo</resource></bind></iq>";
const std::string kEnable = "<enable xmlns=\"urn:xmpp:sm:3\" resume=\"true\"/>";
const std::string kRequest = "<r xmlns=\"urn:xmpp:sm:3\"/>";
const std::string kAway = "<presence><show>away</show><priority>5</priority></presence>";
const std::string kCarbons =
    "<iq type=\"set\" id=\"Quillocarbons\"><enable xmlns=\"urn:xmpp:carbons:2\"/></iq>";

std::string Ack(int h) { return "<a xmlns=\"urn:xmpp:sm:3\" h=\"" + std::to_string(h) + "\"/>"; }
// A message without a number of its own (id 0), as the tests send them.
std::string Outgoing(const std::string& to, const std::string& text) {
    return "<message type=\"chat\" to=\"" + to + "\" id=\"Quillomsg_0\"><body>" + text +
           "</body><active xmlns=\"http://jabber.org/protocol/chatstates\"/>"
           "<request xmlns=\"urn:xmpp:receipts\"/></message>";
}
std::string From(const std::string& text) {
    return "<message from='ann@example.com/x' type='chat'><body>" + text + "</body></message>";
}

class ResumeTest : public testing::SessionFixture {
  protected:
    // Direct TLS, PLAIN, the bound stream with stream management; the server enables it with
    // resumption and answers the roster.
    void SetUp() override {
        Make(kJabber, "example.com", "me@example.com", "secret", /*secure=*/true);
        Connect();
        LogIn();
        ASSERT_EQ(Sent(), (Lines{kBind}));
        Server("<iq type='result' id='Quillobind'/>");
        ASSERT_EQ(Sent(), (Lines{kEnable, testing::kRosterRequest}));
        Server("<enabled " + kSm + " id='s-1' resume='true' max='300'/>");
        Server("<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'/></iq>");
        ASSERT_EQ(Sent(), (Lines{kAway, kCarbons}));
        host_.events.clear();
    }
    // From the stream header to the features of the bound stream.
    void LogIn() {
        ASSERT_EQ(Sent(), (Lines{Header("example.com")}));
        Server(kModernHeader + kFeatures);
        ASSERT_EQ(Sent(), (Lines{kPlainAuth}));
        Server("<success " + kSasl + "/>");
        ASSERT_EQ(Sent(), (Lines{Header("example.com")}));
        Server(kModernHeader + kBoundFeatures);
    }
    SendResult Send(const std::string& to, const std::string& text, uint32_t local_id = 0) {
        MessageRecord m(testing::Contact(StrView8(to)));
        m.SetText(text);
        m.local_id = local_id;
        return session_->SendMessage(m);
    }
    // The connection is lost; the session connects again and logs in up to the resumption.
    void LoseAndLogInAgain() {
        session_->OnClosed(kClosedOnError);
        ASSERT_EQ(link_.connects, 2);
        ASSERT_TRUE(session_->IsResuming());
        session_->OnConnected();
        Server(kModernHeader + kFeatures);
        ASSERT_EQ(Sent(), (Lines{Header("example.com"), kPlainAuth}));
        Server("<success " + kSasl + "/>");
        ASSERT_EQ(Sent(), (Lines{Header("example.com")}));
        Server(kModernHeader + kBoundFeatures);
    }
};

TEST_F(ResumeTest, ReceivedStanzasAreCountedAndSentOnesKeptUntilConfirmed) {
    // Counted since <enabled/>: the roster answer, a presence, two messages.
    Server("<presence from='ann@example.com/x'/>" + From("one") + From("two") + "<r " + kSm + "/>");
    EXPECT_EQ(Sent(), (Lines{Ack(4)}));
    EXPECT_EQ(session_->Management().Received(), 4u);
    // Sent since <enable/>: the roster request, the presence, the carbons request.
    EXPECT_EQ(session_->Management().Unacknowledged().size(), 3u);
    Send("bob@example.com", "hi");
    EXPECT_EQ(Sent(), (Lines{Outgoing("bob@example.com", "hi"), kRequest}));
    Server("<a " + kSm + " h='3'/>");
    ASSERT_EQ(session_->Management().Unacknowledged().size(), 1u);
    EXPECT_EQ(session_->Management().Unacknowledged()[0].message_to, "bob@example.com");
    // Acknowledging more than was sent is not taken.
    Server("<a " + kSm + " h='9'/>");
    EXPECT_EQ(session_->Management().Unacknowledged().size(), 1u);
    Server("<a " + kSm + " h='4'/>");
    EXPECT_TRUE(session_->Management().Unacknowledged().empty());
    // Elements of stream management are not stanzas: the count stays.
    Server("<r " + kSm + "/>");
    EXPECT_EQ(Sent(), (Lines{Ack(4)}));
}

TEST_F(ResumeTest, AResumedStreamResendsExactlyWhatTheServerDidNotConfirm) {
    Server(From("one"));
    Send("bob@example.com", "first");
    Send("bob@example.com", "second");
    Sent();
    Server("<a " + kSm + " h='4'/>");  // roster request, presence, carbons, "first"
    LoseAndLogInAgain();
    EXPECT_EQ(Sent(), (Lines{"<resume xmlns=\"urn:xmpp:sm:3\" h=\"2\" previd=\"s-1\"/>"}));
    // Typed while the stream is away: kept, not written to a stream not yet resumed.
    Send("cy@example.com", "meanwhile");
    EXPECT_EQ(Sent(), Lines{});
    Server("<resumed " + kSm + " h='4' previd='s-1'/>" + From("two"));
    EXPECT_EQ(Sent(), (Lines{Outgoing("bob@example.com", "second"),
                             Outgoing("cy@example.com", "meanwhile"), kRequest}));
    EXPECT_TRUE(session_->IsSignedIn());
    EXPECT_EQ(Status(), kNotDisconnected);
    // No new sign-in, and the stream goes on counting from where it was.
    EXPECT_EQ(host_.events, (Lines{"message 4 from=ann@example.com text=one",
                                   "message 4 from=ann@example.com text=two"}));
    Server("<r " + kSm + "/>");
    EXPECT_EQ(Sent(), (Lines{Ack(3)}));
}

TEST_F(ResumeTest, AFailedResumptionReportsEachMessageThatMayNotHaveArrived) {
    const struct {
        const char* what;
        std::string answer;
    } cases[] = {
        {"the server has forgotten the stream",
         "<failed " + kSm +
             "><item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></failed>"},
        {"an answer for another stream", "<resumed " + kSm + " h='3' previd='s-2'/>"},
        {"more confirmed than was sent", "<resumed " + kSm + " h='9' previd='s-1'/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Send("bob@example.com", "lost?");
        Send("cy@example.com", "me too?");
        Sent();
        LoseAndLogInAgain();
        Sent();
        Server(c.answer);
        EXPECT_EQ(host_.events, (Lines{"contact 76 id=bob@example.com status=1",
                                       "contact 76 id=cy@example.com status=1"}));
        EXPECT_EQ(Status(), kDisconnectReconnect);
        EXPECT_FALSE(session_->IsResuming());
        EXPECT_EQ(Sent(), Lines{});
    }
}

TEST_F(ResumeTest, AFailedResumptionNamesEachNumberedMessageAsUnconfirmed) {
    Send("bob@example.com", "confirmed", 5);
    Send("cy@example.com", "lost?", 6);
    Sent();
    Server(Ack(4));  // roster request, presence, carbons and the first message
    LoseAndLogInAgain();
    Sent();
    Server("<failed " + kSm + "/>");
    EXPECT_EQ(host_.events, (Lines{"contact 76 id=cy@example.com status=1",
                                   "message 242 from=cy@example.com text= local_id=6"}));
}

TEST_F(ResumeTest, AMessageTheConnectionRefusesGoesOutWithTheResumedStream) {
    // The stream can be resumed: the session keeps the message and says it is sent.
    link_.send_fails = true;
    EXPECT_EQ(Send("bob@example.com", "kept", 7), SendResult::kSent);
    link_.send_fails = false;
    LoseAndLogInAgain();
    Sent();
    Server("<resumed " + kSm + " h='3' previd='s-1'/>");
    const std::string kept =
        "<message type=\"chat\" to=\"bob@example.com\" id=\"Quillomsg_7\">"
        "<body>kept</body><active "
        "xmlns=\"http://jabber.org/protocol/chatstates\"/><request "
        "xmlns=\"urn:xmpp:receipts\"/></message>";
    EXPECT_EQ(Sent(), (Lines{kept, kRequest}));
    // Confirmed by the server: nothing is left that a later resumption would send again.
    Server(Ack(4));
    EXPECT_TRUE(session_->Management().Unacknowledged().empty());
    EXPECT_TRUE(session_->IsSignedIn());
}

TEST_F(ResumeTest, AConnectionThatFailsWhileResumingEndsTheResumption) {
    Send("bob@example.com", "lost?");
    session_->OnClosed(kClosedOnError);
    ASSERT_TRUE(session_->IsResuming());
    session_->OnClosed(kClosedOnError);
    EXPECT_EQ(host_.events, (Lines{"contact 76 id=bob@example.com status=1"}));
    EXPECT_EQ(Status(), kDisconnectReconnect);
    EXPECT_EQ(link_.connects, 2);
}

TEST_F(ResumeTest, KeepAliveAsksForAnAckAndAnUnansweredOneMeansADeadConnection) {
    session_->KeepAlive();
    EXPECT_EQ(Sent(), (Lines{kRequest}));
    Server("<a " + kSm + " h='3'/>");
    session_->KeepAlive();
    EXPECT_EQ(Sent(), (Lines{kRequest}));
    EXPECT_EQ(link_.connects, 1);
    // No answer until the next keep-alive: the stream is resumed on a new connection.
    session_->KeepAlive();
    EXPECT_EQ(link_.connects, 2);
    EXPECT_TRUE(session_->IsResuming());
    EXPECT_EQ(Status(), kNotDisconnected);
}

TEST_F(ResumeTest, AResumptionThatHangsIsGivenUpAtTheSecondKeepAlive) {
    Send("bob@example.com", "lost?");
    session_->OnClosed(kClosedOnError);
    session_->OnConnected();  // and then the server says nothing
    session_->KeepAlive();
    EXPECT_TRUE(session_->IsResuming());
    session_->KeepAlive();
    EXPECT_FALSE(session_->IsResuming());
    EXPECT_EQ(host_.events, (Lines{"contact 76 id=bob@example.com status=1"}));
    EXPECT_EQ(Status(), kDisconnectReconnect);
}

TEST_F(ResumeTest, WithoutResumptionALostStreamIsANewSignIn) {
    Server("<enabled " + kSm + " id='s-2'/>");  // enabled again, this time without resumption
    session_->OnClosed(kClosedOnError);
    EXPECT_EQ(link_.connects, 1);
    EXPECT_EQ(Status(), kDisconnectReconnect);
}

}  // namespace
}  // namespace quillo::xmpp
