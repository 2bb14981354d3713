#include "protocols/xmpp/xmpp_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "platform/clock.h"
#include "tests/protocols/xmpp/session_fakes.h"

namespace quillo::xmpp {
namespace {

using testing::Contact;
using testing::FakeHost;
using testing::FakeLinkFactory;
using testing::LinkRecord;
using Lines = std::vector<std::string>;

const std::string kHeaderStart =
    "<?xml version=\"1.0\"?><stream:stream xmlns:stream=\"http://etherx.jabber.org/streams\" "
    "xmlns=\"jabber:client\" to=\"";
const std::string kServerHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='c2s-4711' from='example.com'>";
const std::string kOfferPassword =
    "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'><username/><password/>"
    "<resource/></query></iq>";
const std::string kOfferBoth =
    "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'><username/><password/>"
    "<digest/><resource/></query></iq>";
const std::string kAccepted = "<iq type='result' id='Quilloauth'/>";
const std::string kRosterRequest =
    "<iq type=\"get\" id=\"Quilloroster\"><query xmlns=\"jabber:iq:roster\"/></iq>";

class SessionTest : public ::testing::Test {
  protected:
    void Make(int32_t service, StrView8 host, StrView8 login, StrView8 password = "secret") {
        account_ = AccountRecord(service, host, service == kGoogleTalk ? 5223 : 5222, login,
                                 password, kStatusAway, 10);
        account_.secure = service == kGoogleTalk ? 1 : 0;
        session_ = std::make_unique<XmppSession>(host_, account_, FakeLinkFactory(link_), clock_);
    }
    void Connect() {
        session_->Connect();
        session_->OnConnected();
    }
    // The server's bytes, in the pieces the connection delivers.
    void Server(const std::string& bytes) {
        for (size_t at = 0; at < bytes.size(); at += XmppSession::kChunkSize)
            session_->OnChunk(
                StrView8(bytes).Mid(static_cast<int32_t>(at), XmppSession::kChunkSize));
    }
    Lines Sent() {
        Lines sent;
        sent.swap(link_.sent);
        return sent;
    }
    // Signed in with an empty roster; everything sent and raised so far is cleared.
    void SignIn(int32_t service = kJabber) {
        Make(service, "example.com", "me@example.com");
        Connect();
        Server(kServerHeader + kOfferPassword + kAccepted +
               "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'/></iq>");
        Sent();
        host_.events.clear();
    }

    FakeHost host_;
    LinkRecord link_;
    platform::ManualClock clock_;
    AccountRecord account_;
    std::unique_ptr<XmppSession> session_;
};

TEST_F(SessionTest, LoginSequenceAddressesTheLowerCasedDomainAndUser) {
    Make(kJabber, "jabber.example.org", "Me@Example.COM");
    EXPECT_EQ(account_.login.ToStd(), "me@example.com");
    Connect();
    EXPECT_EQ(link_.host, "jabber.example.org");
    EXPECT_EQ(link_.port, 5222);
    EXPECT_FALSE(link_.secure);
    EXPECT_EQ(link_.chunk_size, 255);
    EXPECT_EQ(Sent(), (Lines{kHeaderStart + "example.com\">"}));

    Server(kServerHeader);
    EXPECT_EQ(Sent(),
              (Lines{"<iq type=\"get\" id=\"QuilloPreauth\"><query xmlns=\"jabber:iq:auth\">"
                     "<username>me</username></query></iq>"}));
    Server(kOfferPassword);
    EXPECT_EQ(Sent(), (Lines{"<iq type=\"set\" id=\"Quilloauth\" to=\"example.com\"><query "
                             "xmlns=\"jabber:iq:auth\"><username>me</username><password>secret"
                             "</password><resource>Quillo</resource></query></iq>"}));
    Server(kAccepted);
    EXPECT_EQ(host_.events, (Lines{"contact 8 id=me@example.com status=0"}));
    EXPECT_EQ(Sent(), (Lines{kRosterRequest}));

    host_.events.clear();
    Server(
        "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'><item "
        "jid='ann@example.com' name='Ann'><group>Friends</group></item></query></iq>");
    EXPECT_EQ(host_.events,
              (Lines{"contact 2 id=ann@example.com name=Ann group=Friends ref=Friends status=0"}));
    // The saved status (away, no text) is announced once the roster is in.
    EXPECT_EQ(Sent(), (Lines{"<presence><show>away</show><priority>5</priority></presence>"}));
    EXPECT_EQ(session_->GetDisconnectionStatus(), kNotDisconnected);
}

TEST_F(SessionTest, LoginWithoutAtSignUsesTheHostAndTheWholeLogin) {
    Make(kJabber, "Jabber.Example.org", "Me");
    Connect();
    Server(kServerHeader);
    EXPECT_EQ(Sent(),
              (Lines{kHeaderStart + "Jabber.Example.org\">",
                     "<iq type=\"get\" id=\"QuilloPreauth\"><query xmlns=\"jabber:iq:auth\">"
                     "<username>me</username></query></iq>"}));
}

TEST_F(SessionTest, CredentialsFollowWhatTheServerOffers) {
    const std::string start =
        "<iq type=\"set\" id=\"Quilloauth\" to=\"example.com\"><query xmlns=\"jabber:iq:auth\">"
        "<username>me</username>";
    const std::string end = "<resource>Quillo</resource></query></iq>";
    struct Case {
        const char* what;
        std::string stream_id;
        std::string password;
        std::string offer;
        std::string credential;
    } cases[] = {
        {"both offered: only the digest", "c2s-4711", "secret", kOfferBoth,
         "<digest>2a3edc0baf705812818b466903dd728c96bc7d8d</digest>"},
        // A 36-character stream id and a 35-character password are hashed whole.
        {"long id and password", "8e2f6a3c-1b4d-4e5f-9a7b-0c1d2e3f4a5b", std::string(35, 'p'),
         kOfferBoth, "<digest>866a94402e9b4db34010f07896e0f741351fa3c7</digest>"},
        {"password with markup is escaped", "x", "a<b&\"c", kOfferPassword,
         "<password>a&lt;b&amp;&quot;c</password>"},
        {"neither offered: no credential", "x", "secret",
         "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'/></iq>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(kJabber, "example.com", "me@example.com", c.password);
        Connect();
        Server("<stream:stream id='" + c.stream_id + "'>");
        Sent();
        Server(c.offer);
        EXPECT_EQ(Sent(), (Lines{start + c.credential + end}));
    }
}

TEST_F(SessionTest, RefusedLoginStaysRefusedWhenTheSocketCloses) {
    Make(kJabber, "example.com", "me@example.com");
    Connect();
    Server(kServerHeader + kOfferPassword +
           "<iq type='error' id='Quilloauth'><error code='401'/></iq>");
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectLoginRefused);
    session_->OnClosed(kClosedByPeer);
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectLoginRefused);
    EXPECT_EQ(host_.disconnection_notes, 1);
    EXPECT_TRUE(host_.events.empty());
}

TEST_F(SessionTest, AnyCloseAsksForAReconnection) {
    for (int32_t reason : {kClosedByPeer, kClosedOnError}) {
        SignIn();
        session_->OnClosed(reason);
        EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectReconnect);
    }
}

TEST_F(SessionTest, ConnectionsThatCannotStart) {
    Make(kJabber, "example.com", "me@example.com");
    link_.connect_result = false;
    session_->Connect();
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectReconnect);

    AccountRecord account(kJabber, "example.com", 5222, "me@example.com", "pw", 1, 10);
    XmppSession without_link(host_, account, nullptr, clock_);
    without_link.Connect();
    EXPECT_EQ(without_link.GetDisconnectionStatus(), kDisconnectFailed);
}

TEST_F(SessionTest, GoogleTalkConnectsSecurelyToItsPort) {
    Make(kGoogleTalk, "talk.example.com", "Me@Gmail.com");
    Connect();
    EXPECT_EQ(link_.port, 5223);
    EXPECT_TRUE(link_.secure);
    EXPECT_EQ(Sent(), (Lines{kHeaderStart + "gmail.com\">"}));
}

TEST_F(SessionTest, SavedStatusWithTextIsAnnouncedEscaped) {
    Make(kJabber, "example.com", "me@example.com");
    account_.status = kStatusBusy;
    account_.status_text = "In a <meeting>";
    Connect();
    Server(kServerHeader + kOfferPassword + kAccepted +
           "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'/></iq>");
    const Lines sent = Sent();
    EXPECT_EQ(
        sent.back(),
        "<presence><show>dnd</show><status>In a &lt;meeting&gt;</status><priority>5</priority>"
        "</presence>");
}

TEST_F(SessionTest, OwnStatusWithAndWithoutText) {
    SignIn();
    const char* plain[] = {
        "<presence type=\"unavailable\"><status>Logged out</status></presence>",
        "<presence><status>Logged in</status><priority>5</priority></presence>",
        "<presence><show>dnd</show><priority>5</priority></presence>",
        "<presence><show>chat</show><priority>5</priority></presence>",
        "<presence><show>xa</show><priority>5</priority></presence>",
        "<presence><show>away</show><priority>5</priority></presence>",
        "<presence type=\"invisible\"><priority>5</priority></presence>",
    };
    const char* with_text[] = {
        "<presence type=\"unavailable\"><status>Logged out</status></presence>",
        "<presence><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence><show>dnd</show><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence><show>chat</show><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence><show>xa</show><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence><show>away</show><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence type=\"invisible\"><status>a&lt;b</status><priority>5</priority></presence>",
    };
    for (int32_t status = 0; status <= 6; ++status) {
        SCOPED_TRACE(status);
        session_->SetStatus(status);
        session_->SetStatusWithText(status, "");
        session_->SetStatusWithText(status, "a<b");
        EXPECT_EQ(Sent(), (Lines{plain[status], plain[status], with_text[status]}));
    }
    session_->SetStatus(7);
    session_->SetStatusWithText(-1, "text");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SessionTest, StatusTextIsCutWithoutBreakingAnEntityOrACharacter) {
    SignIn();
    session_->SetStatusWithText(1, std::string(197, 'a') + "&b");
    session_->SetStatusWithText(1, std::string(199, 'a') + "\xC3\xA9");
    session_->SetStatusWithText(1, std::string(300, 'z'));
    EXPECT_EQ(Sent(), (Lines{"<presence><status>" + std::string(197, 'a') +
                                 "</status><priority>5</priority></presence>",
                             "<presence><status>" + std::string(199, 'a') +
                                 "</status><priority>5</priority></presence>",
                             "<presence><status>" + std::string(200, 'z') +
                                 "</status><priority>5</priority></presence>"}));
}

TEST_F(SessionTest, MessagesAreSentWholeAndEscaped) {
    SignIn();
    ContactRecord ann(kJabber);
    ann.id = "ann@example.com";
    MessageRecord message(ann);
    std::string text;
    std::string escaped;
    for (int i = 0; i < 500; ++i) {
        text += "<&\"'>\xC3\xA9";
        escaped += "&lt;&amp;&quot;&apos;&gt;\xC3\xA9";
    }
    ASSERT_EQ(text.size(), 3500u);
    message.SetText(text);
    session_->SendMessage(message);
    EXPECT_EQ(Sent(), (Lines{"<message type=\"chat\" to=\"ann@example.com\"><body>" + escaped +
                             "</body></message>"}));

    // A contact id cannot close the attribute it stands in.
    message.contact.id = "x\"/><iq type='set'>";
    message.SetText("hi\x01\x1F\t");
    session_->SendMessage(message);
    EXPECT_EQ(Sent(),
              (Lines{"<message type=\"chat\" to=\"x&quot;/&gt;&lt;iq type=&apos;set&apos;&gt;\">"
                     "<body>hi\t</body></message>"}));
}

TEST_F(SessionTest, IncomingMessagesCarryTheLocalTime) {
    SignIn();
    platform::LocalTime now;
    now.hour = 13;
    clock_.SetLocalTime(now);
    Server("<message from='ann@example.com/Home' type='chat'><body>Hello</body></message>");
    EXPECT_EQ(host_.events, (Lines{"message 4 from=ann@example.com text=Hello"}));
    EXPECT_EQ(host_.last_message_hour, 13);
}

TEST_F(SessionTest, RosterChangesAreNumberedInOrder) {
    SignIn();
    session_->AddContact(Contact("ann@example.com", "Ann & Co", "Friends"));
    session_->AddContact(Contact("bob@example.com"));
    session_->RemoveContact(Contact("cy@example.com"));
    session_->RenameContact(Contact("ann@example.com", "Anna", "Friends"));
    session_->AddContact(Contact("dee@example.com", "", "Work"));
    EXPECT_EQ(
        Sent(),
        (Lines{
            "<iq type='set' id=\"add_0\"><query xmlns=\"jabber:iq:roster\"><item name=\"Ann &amp; "
            "Co\" "
            "jid=\"ann@example.com\"><group>Friends</group></item></query></iq>",
            "<iq type='set' id=\"add_1\"><query xmlns=\"jabber:iq:roster\"><item "
            "jid=\"bob@example.com\">"
            "</item></query></iq>",
            "<iq type='set' id=\"rem_2\"><query xmlns=\"jabber:iq:roster\"><item "
            "subscription='remove' "
            "jid=\"cy@example.com\"/></query></iq>",
            "<iq type='set' id=\"rnm_3\"><query xmlns=\"jabber:iq:roster\"><item name=\"Anna\" "
            "jid=\"ann@example.com\"><group>Friends</group></item></query></iq>",
            "<iq type='set' id=\"add_4\"><query xmlns=\"jabber:iq:roster\"><item "
            "jid=\"dee@example.com\">"
            "<group>Work</group></item></query></iq>",
        }));
    EXPECT_EQ(session_->PendingChanges(), 5);
}

TEST_F(SessionTest, GoogleTalkRosterChangesCarryTheExtension) {
    SignIn(kGoogleTalk);
    session_->AddContact(Contact("ann@gmail.com", "Ann"));
    EXPECT_EQ(Sent(), (Lines{"<iq type='set' id=\"add_0\"><query xmlns=\"jabber:iq:roster\" "
                             "xmlns:gr=\"google:roster\" gr:ext=\"true\"><item name=\"Ann\" "
                             "jid=\"ann@gmail.com\"></item></query></iq>"}));
}

TEST_F(SessionTest, ConfirmedRosterChangesComplete) {
    SignIn();
    session_->AddContact(Contact("ann@example.com", "Ann", "Friends"));
    session_->RemoveContact(Contact("bob@example.com", "Bob", "Work"));
    session_->RenameContact(Contact("cy@example.com", "Cyd"));
    session_->AddContact(Contact("dee@example.com"));
    Sent();
    Server(
        "<iq type='result' id='rem_1'/><iq type='result' id='add_0'/><iq type='result' id='rnm_2'/>"
        "<iq type='result' id='add_9'/><iq type='error' id='add_3'/>");
    EXPECT_EQ(host_.events,
              (Lines{"contact 3 id=bob@example.com name=Bob group=Work ref=Work status=0",
                     "contact 2 id=ann@example.com name=Ann group=Friends ref=Friends status=0",
                     "contact 16 id=cy@example.com name=Cyd status=0"}));
    EXPECT_EQ(Sent(), (Lines{"<presence type='subscribe' to=\"ann@example.com\"/>"}));
    // The refused change stays pending until the session ends.
    EXPECT_EQ(session_->PendingChanges(), 1);
    // A second confirmation of the same id finds nothing.
    Server("<iq type='result' id='add_0'/>");
    EXPECT_EQ(host_.events.size(), 3u);
}

TEST_F(SessionTest, AuthorisationAnswersAndRequests) {
    SignIn();
    ContactRecord ann = Contact("ann@example.com");
    ann.code = kEventAuthorisationGrant;
    session_->AnswerAuthorisation(ann);
    ann.code = kEventAuthorisationDeny;
    session_->AnswerAuthorisation(ann);
    ann.code = kEventAuthorisationRequest;
    session_->AnswerAuthorisation(ann);
    session_->RequestAuthorisation(ann);
    EXPECT_EQ(Sent(), (Lines{"<presence type='subscribed' to=\"ann@example.com\"/>",
                             "<presence type='unsubscribed' to=\"ann@example.com\"/>",
                             "<presence type='subscribe' to=\"ann@example.com\"/>"}));
}

TEST_F(SessionTest, KeepAliveAndTheContactListThatIsNotKept) {
    SignIn();
    session_->KeepAlive();
    EXPECT_EQ(Sent(), (Lines{"\n"}));
    ContactArray contacts;
    contacts.Add(Contact("old@example.com"));
    ContactRecord self = Contact("me@example.com");
    session_->GetContactList(contacts, self);
    EXPECT_EQ(contacts.Count(), 0);
    EXPECT_TRUE(self.id.IsEmpty());
    EXPECT_EQ(self.protocol, 0);
}

TEST_F(SessionTest, MalformedInputLeavesTheSessionWaitingForTheClose) {
    SignIn();
    Server("<message from='ann@example.com'><body>half</body><</message>");
    Server("<presence from='bob@example.com'/>");
    EXPECT_TRUE(host_.events.empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(session_->GetDisconnectionStatus(), kNotDisconnected);
    session_->OnClosed(kClosedOnError);
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectReconnect);
}

}  // namespace
}  // namespace quillo::xmpp
