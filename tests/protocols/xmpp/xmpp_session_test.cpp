/*
 * Plays the server and the user against an XmppSession and compares both of its outputs as text.
 * Make builds a session for an account and Connect opens its link; after that Server delivers
 * bytes from the other side. What the session writes is collected by Sent, which also empties the
 * collection, while what it reports to the application gathers in host_.events until a test clears
 * it. The order of a login matters throughout: stream header, pre-login query, credentials, roster
 * request and, once the roster is in, the user's status. SignIn takes a test past that point, so
 * those that use it see just the traffic they cause.
 */
#include "protocols/xmpp/xmpp_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "platform/clock.h"
#include "tests/protocols/xmpp/session_fixture.h"

namespace quillo::xmpp {
namespace {

using testing::Contact;
using testing::Header;
using testing::kAccepted;
using testing::kOfferBoth;
using testing::kOfferPassword;
using testing::kPreLogin;
using testing::kRosterRequest;
using testing::kServerHeader;
using testing::Lines;
using SessionTest = testing::SessionFixture;

// Two names are in play: the socket goes to the host of the account, jabber.example.org, while the
// stream is addressed to the domain of the login, example.com. Each step is checked before the
// server's next answer is fed, which shows that the session waits for that answer instead of
// sending ahead.
TEST_F(SessionTest, LoginSequenceAddressesTheLowerCasedDomainAndUser) {
    Make(kJabber, "jabber.example.org", "Me@Example.COM");
    EXPECT_EQ(account_.login.ToStd(), "me@example.com");
    Connect();
    EXPECT_EQ(link_.host, "jabber.example.org");
    EXPECT_EQ(link_.port, 5222);
    EXPECT_FALSE(link_.secure);
    EXPECT_EQ(link_.chunk_size, 255);
    EXPECT_EQ(Sent(), (Lines{Header("example.com")}));

    Server(kServerHeader);
    EXPECT_EQ(Sent(), (Lines{kPreLogin}));
    Server(kOfferBoth);
    // The digest is the SHA-1 of the stream id followed by the password, in hex. It is the same
    // value as in the first case of CredentialsFollowWhatTheServerOffers, which spells out the
    // inputs c2s-4711 and secret.
    EXPECT_EQ(Sent(), (Lines{"<iq type=\"set\" id=\"Quilloauth\" to=\"example.com\"><query "
                             "xmlns=\"jabber:iq:auth\"><username>me</username><digest>"
                             "2a3edc0baf705812818b466903dd728c96bc7d8d</digest><resource>Quillo"
                             "</resource></query></iq>"}));
    Server(kAccepted);
    // Acceptance reports the user's own address as event 8 with status 0, and the roster is asked
    // for in the same step.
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

// With no domain in the login, the account's host takes its place in the stream header, and it
// keeps its capitals, unlike a domain taken from a login.
TEST_F(SessionTest, LoginWithoutAtSignUsesTheHostAndTheWholeLogin) {
    Make(kJabber, "Jabber.Example.org", "Me");
    Connect();
    Server(kServerHeader);
    // Sent was not called in between, so the header and the pre-login query come back together, in
    // the order they were written.
    EXPECT_EQ(Sent(), (Lines{Header("Jabber.Example.org"), kPreLogin}));
}

// The credentials stanza is the same in each case except for the element between user name and
// resource. An offered digest wins over the password. The password itself goes out in the case
// where the link is encrypted and no digest is offered, and with neither offered the query is sent
// without a credential.
TEST_F(SessionTest, CredentialsFollowWhatTheServerOffers) {
    const std::string start =
        "<iq type=\"set\" id=\"Quilloauth\" to=\"example.com\"><query xmlns=\"jabber:iq:auth\">"
        "<username>me</username>";
    const std::string end = "<resource>Quillo</resource></query></iq>";
    struct Case {
        const char* what;
        std::string stream_id;
        // The long case hashes 36 + 35 = 71 bytes, more than one 64-byte block of SHA-1, so a
        // digest made from a shortened id or password would differ.
        std::string password;
        std::string offer;
        bool secure;
        std::string credential;
    } cases[] = {
        {"both offered: only the digest", "c2s-4711", "secret", kOfferBoth, false,
         "<digest>2a3edc0baf705812818b466903dd728c96bc7d8d</digest>"},
        // A 36-character stream id and a 35-character password are hashed whole.
        {"long id and password", "8e2f6a3c-1b4d-4e5f-9a7b-0c1d2e3f4a5b", std::string(35, 'p'),
         kOfferBoth, false, "<digest>866a94402e9b4db34010f07896e0f741351fa3c7</digest>"},
        {"encrypted: password with markup is escaped", "x", "a<b&\"c", kOfferPassword, true,
         "<password>a&lt;b&amp;&quot;c</password>"},
        {"encrypted, neither offered: no credential", "x", "secret",
         "<iq type='result' id='QuilloPreauth'><query xmlns='jabber:iq:auth'/></iq>", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(kJabber, "example.com", "me@example.com", c.password, c.secure);
        Connect();
        // Each case brings its own stream id, because the digest depends on it. The header has no
        // version, so no features are expected and the login goes on with the pre-login query.
        Server("<stream:stream id='" + c.stream_id + "'>");
        // Drops the stream header and the pre-login query, leaving the credentials as the only
        // stanza to compare.
        Sent();
        Server(c.offer);
        EXPECT_EQ(Sent(), (Lines{start + c.credential + end}));
    }
}

// A refusal must outlast the close that follows it. A plain close sets kDisconnectReconnect, and
// if that replaced the refusal, the same wrong password would be tried again.
TEST_F(SessionTest, RefusedLoginStaysRefusedWhenTheSocketCloses) {
    Make(kJabber, "example.com", "me@example.com");
    Connect();
    Server(kServerHeader + kOfferBoth +
           "<iq type='error' id='Quilloauth'><error code='401'/></iq>");
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectLoginRefused);
    session_->OnClosed(kClosedByPeer);
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectLoginRefused);
    // The refusal and the later close together produce one note to the host, not two.
    EXPECT_EQ(host_.disconnection_notes, 1);
    EXPECT_TRUE(host_.events.empty());
}

TEST_F(SessionTest, AnyCloseAsksForAReconnection) {
    for (int32_t reason : {kClosedByPeer, kClosedOnError}) {
        // Builds a fresh signed-in session for each reason, so the second round does not start
        // from the status the first one left.
        SignIn();
        session_->OnClosed(reason);
        EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectReconnect);
    }
}

// A link that fails to open may work later, so the status asks for a reconnection. A session
// without a link has nothing to try again with and ends as failed.
TEST_F(SessionTest, ConnectionsThatCannotStart) {
    Make(kJabber, "example.com", "me@example.com");
    link_.connect_result = false;
    session_->Connect();
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectReconnect);

    AccountRecord account(kJabber, "example.com", 5222, "me@example.com", "pw", 1, 10);
    // Built directly, since the null link is the point here. Connect has to notice it before using
    // the link.
    XmppSession without_link(host_, account, nullptr, clock_);
    without_link.Connect();
    EXPECT_EQ(without_link.GetDisconnectionStatus(), kDisconnectFailed);
}

// The protocol alone selects port 5223 and encryption. Make gets no secure argument here, just as
// in the kJabber login above, which ended on 5222 without encryption. The stream is again
// addressed to the login's domain, gmail.com, and not to the host.
TEST_F(SessionTest, GoogleTalkConnectsSecurelyToItsPort) {
    Make(kGoogleTalk, "talk.example.com", "Me@Gmail.com");
    Connect();
    EXPECT_EQ(link_.port, 5223);
    EXPECT_TRUE(link_.secure);
    EXPECT_EQ(Sent(), (Lines{Header("gmail.com")}));
}

TEST_F(SessionTest, SavedStatusWithTextIsAnnouncedEscaped) {
    Make(kJabber, "example.com", "me@example.com");
    // Set after Make, so the session has to read the status from the account when it announces it
    // and not keep a copy from its construction.
    account_.status = kStatusBusy;
    account_.status_text = "In a <meeting>";
    Connect();
    Server(kServerHeader + kOfferBoth + kAccepted +
           "<iq type='result' id='Quilloroster'><query xmlns='jabber:iq:roster'/></iq>");
    const Lines sent = Sent();
    // The earlier entries are the login traffic; the announcement comes last. An empty roster is
    // enough to set it off.
    EXPECT_EQ(
        sent.back(),
        "<presence><show>dnd</show><status>In a &lt;meeting&gt;</status><priority>5</priority>"
        "</presence>");
}

// Both tables are indexed by the status number, 0 to 6. Status 0 says Logged out whatever text is
// given, status 1 says Logged in unless there is a text, and status 6 never carries one.
TEST_F(SessionTest, OwnStatusWithAndWithoutText) {
    SignIn();
    const char* plain[] = {
        "<presence type=\"unavailable\"><status>Logged out</status></presence>",
        "<presence><status>Logged in</status><priority>5</priority></presence>",
        "<presence><show>dnd</show><priority>5</priority></presence>",
        "<presence><show>chat</show><priority>5</priority></presence>",
        "<presence><show>xa</show><priority>5</priority></presence>",
        "<presence><show>away</show><priority>5</priority></presence>",
        // Invisible: unavailable to every contact, and no status text that would show.
        "<presence type=\"unavailable\"/>",
    };
    const char* with_text[] = {
        "<presence type=\"unavailable\"><status>Logged out</status></presence>",
        "<presence><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence><show>dnd</show><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence><show>chat</show><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence><show>xa</show><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence><show>away</show><status>a&lt;b</status><priority>5</priority></presence>",
        "<presence type=\"unavailable\"/>",
    };
    for (int32_t status = 0; status <= 6; ++status) {
        SCOPED_TRACE(status);
        session_->SetStatus(status);
        // An empty text must give the same stanza as SetStatus, not an empty status element.
        session_->SetStatusWithText(status, "");
        session_->SetStatusWithText(status, "a<b");
        EXPECT_EQ(Sent(), (Lines{plain[status], plain[status], with_text[status]}));
    }
    // The numbers just outside the range, 7 and -1, are ignored and nothing goes out.
    session_->SetStatus(7);
    session_->SetStatusWithText(-1, "text");
    EXPECT_TRUE(Sent().empty());
}

// The limit is 200 bytes, counted after escaping. In the first call &b would fit as typed, but
// &amp; takes 5 bytes and 197 + 5 = 202, so the entity is left out whole, and the b after it as
// well. In the second the two-byte character would end at 201 and is dropped. The third is cut at
// exactly 200.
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

// Every message ends the user's typing and asks for a receipt.
const std::string kMessageEnd =
    "<active xmlns=\"http://jabber.org/protocol/chatstates\"/>"
    "<request xmlns=\"urn:xmpp:receipts\"/></message>";

// Message bodies have no 200-byte limit like the status text. Each round adds 7 bytes that become
// 27 when escaped, so 3500 bytes of text must leave as 13500 in a single stanza.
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
    EXPECT_EQ(Sent(),
              (Lines{"<message type=\"chat\" to=\"ann@example.com\" id=\"Quillomsg_0\"><body>" +
                     escaped + "</body>" + kMessageEnd}));

    // A contact id cannot close the attribute it stands in.
    message.contact.id = "x\"/><iq type='set'>";
    // XML 1.0 allows no control characters below the space except tab, line feed and carriage
    // return. The two others are removed, because a strict server would reject the stream over
    // them; the tab stays.
    message.SetText("hi\x01\x1F\t");
    session_->SendMessage(message);
    EXPECT_EQ(Sent(),
              (Lines{"<message type=\"chat\" to=\"x&quot;/&gt;&lt;iq type=&apos;set&apos;&gt;\" "
                     "id=\"Quillomsg_0\"><body>hi\t</body>" +
                     kMessageEnd}));
}

TEST_F(SessionTest, IncomingMessagesCarryTheLocalTime) {
    SignIn();
    platform::LocalTime now;
    now.hour = 13;
    // The clock is set after the sign-in, so the hour 13 shows that the time is read when the
    // message arrives.
    clock_.SetLocalTime(now);
    Server("<message from='ann@example.com/Home' type='chat'><body>Hello</body></message>");
    EXPECT_EQ(host_.events, (Lines{"message 4 from=ann@example.com text=Hello"}));
    EXPECT_EQ(host_.last_message_hour, 13);
}

// Additions, removals and renames draw on one counter, so add_0, add_1, rem_2, rnm_3 and add_4
// never share a number. An empty name leaves out the name attribute, and an empty group leaves out
// the group element.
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
    // Writing the stanzas completes nothing: all five changes wait for the server to confirm them.
    EXPECT_EQ(session_->PendingChanges(), 5);
}

// The two extra attributes sit on the query; the item inside is built as for other servers.
TEST_F(SessionTest, GoogleTalkRosterChangesCarryTheExtension) {
    SignIn(kGoogleTalk);
    session_->AddContact(Contact("ann@gmail.com", "Ann"));
    EXPECT_EQ(Sent(), (Lines{"<iq type='set' id=\"add_0\"><query xmlns=\"jabber:iq:roster\" "
                             "xmlns:gr=\"google:roster\" gr:ext=\"true\"><item name=\"Ann\" "
                             "jid=\"ann@gmail.com\"></item></query></iq>"}));
}

// The four calls get the ids add_0, rem_1, rnm_2 and add_3. The confirmations come in another
// order, and the events follow the confirmations: 3 for the removal, 2 for the addition, 16 for
// the rename. The unknown add_9 is ignored. Each event carries the name and group given with the
// request, since the answer holds nothing but the id.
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
    // Only the confirmed addition goes on to ask for the contact's presence; the removal and the
    // rename need no further stanza.
    EXPECT_EQ(Sent(), (Lines{"<presence type='subscribe' to=\"ann@example.com\"/>"}));
    // The refused change stays pending until the session ends.
    EXPECT_EQ(session_->PendingChanges(), 1);
    // A second confirmation of the same id finds nothing.
    Server("<iq type='result' id='add_0'/>");
    EXPECT_EQ(host_.events.size(), 3u);
}

// Four calls give three stanzas. AnswerAuthorisation sends nothing for a code that is neither a
// grant nor a denial, and the subscribe comes from RequestAuthorisation.
TEST_F(SessionTest, AuthorisationAnswersAndRequests) {
    SignIn();
    ContactRecord ann = Contact("ann@example.com");
    ann.code = ImEvent::AuthorisationGrant;
    session_->AnswerAuthorisation(ann);
    ann.code = ImEvent::AuthorisationDeny;
    session_->AnswerAuthorisation(ann);
    ann.code = ImEvent::AuthorisationRequest;
    session_->AnswerAuthorisation(ann);
    session_->RequestAuthorisation(ann);
    EXPECT_EQ(Sent(), (Lines{"<presence type='subscribed' to=\"ann@example.com\"/>",
                             "<presence type='unsubscribed' to=\"ann@example.com\"/>",
                             "<presence type='subscribe' to=\"ann@example.com\"/>"}));
}

TEST_F(SessionTest, KeepAliveAndTheContactListThatIsNotKept) {
    SignIn();
    session_->KeepAlive();
    // A bare line feed between stanzas is allowed in an XML stream and needs no answer, which
    // makes it enough to keep the connection busy.
    EXPECT_EQ(Sent(), (Lines{"\n"}));
    ContactArray contacts;
    contacts.Add(Contact("old@example.com"));
    ContactRecord self = Contact("me@example.com");
    // Both arguments are emptied, so a caller must not expect what it put into them to survive the
    // call.
    session_->GetContactList(contacts, self);
    EXPECT_EQ(contacts.Count(), 0);
    EXPECT_TRUE(self.id.IsEmpty());
    EXPECT_EQ(self.protocol, 0);
}

// The body is complete, but the message element never closes, so no message event appears. The
// parse error itself is reported once as notice 120, and bob's presence, though well formed, is
// not read any more.
TEST_F(SessionTest, MalformedInputEndsTheSessionAsALostConnectionAndNothingAfterIsRead) {
    SignIn();
    Server("<message from='ann@example.com'><body>half</body><</message>");
    Server("<presence from='bob@example.com'/>");
    ASSERT_EQ(host_.events.size(), 1u);
    EXPECT_EQ(host_.events[0],
              "notice 120 invalid XML from the server: not well-formed (invalid token)");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectReconnect);
    session_->OnClosed(kClosedOnError);
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectReconnect);
}

// The session remembers the last state it sent and drops a repetition. Of composing, composing,
// paused, composing, the second is left out and the fourth goes out again, because paused came
// between.
TEST_F(SessionTest, TypingIsSentAsChatStatesEachOnceInARow) {
    SignIn();
    const ContactRecord ann = Contact("ann@example.com");
    session_->SendTyping(ann, kChatStateComposing);
    session_->SendTyping(ann, kChatStateComposing);
    session_->SendTyping(ann, kChatStatePaused);
    session_->SendTyping(ann, kChatStateComposing);
    const std::string to = "<message type=\"chat\" to=\"ann@example.com\">";
    const std::string ns = " xmlns=\"http://jabber.org/protocol/chatstates\"/></message>";
    EXPECT_EQ(Sent(), (Lines{to + "<composing" + ns, to + "<paused" + ns, to + "<composing" + ns}));

    // The message carries "active": typing after it starts again.
    MessageRecord message(ann);
    message.SetText("hi");
    message.local_id = 9;
    session_->SendMessage(message);
    session_->SendTyping(ann, kChatStateComposing);
    EXPECT_EQ(Sent(), (Lines{"<message type=\"chat\" to=\"ann@example.com\" id=\"Quillomsg_9\">"
                             "<body>hi</body>" +
                                 kMessageEnd,
                             to + "<composing" + ns}));
}

TEST_F(SessionTest, AMessageTheConnectionRefusesIsSaidNotToHaveLeft) {
    SignIn();
    MessageRecord message(Contact("ann@example.com"));
    message.SetText("hi");
    message.local_id = 3;
    EXPECT_EQ(session_->SendMessage(message), SendResult::kSent);
    Sent();
    link_.send_fails = true;
    // A number of its own keeps this message apart from number 3, which did leave and still waits
    // for its receipt.
    message.local_id = 4;
    EXPECT_EQ(session_->SendMessage(message), SendResult::kNotNow);
    link_.send_fails = false;
    // Not waiting for a receipt either: the manager sends it again under its number.
    Server(
        "<message from='ann@example.com/Home'><received xmlns='urn:xmpp:receipts' "
        "id='Quillomsg_4'/></message>");
    EXPECT_EQ(host_.events, Lines{});
    // Before the sign-in there is nothing to send it on.
    Make(kJabber, "example.com", "me@example.com", "secret", /*secure=*/true);
    EXPECT_EQ(session_->SendMessage(message), SendResult::kNotNow);
}

TEST_F(SessionTest, ReceiptsAndErrorsNameTheSentMessage) {
    SignIn();
    const ContactRecord ann = Contact("ann@example.com");
    MessageRecord message(ann);
    message.SetText("one");
    for (uint32_t id : {1u, 2u, 3u}) {
        message.local_id = id;
        session_->SendMessage(message);
    }
    message.contact.id = "nobody@example.com";
    message.local_id = 4;
    session_->SendMessage(message);
    Sent();
    const std::string receipts = "xmlns='urn:xmpp:receipts'";
    Server("<message from='ann@example.com/Home'><received " + receipts +
           " id='Quillomsg_2'/></message>"
           // Only the recipient confirms, and only once.
           "<message from='eve@example.com'><received " +
           receipts +
           " id='Quillomsg_1'/></message>"
           "<message from='ann@example.com'><received " +
           receipts +
           " id='Quillomsg_2'/></message>"
           "<message from='ann@example.com'><received " +
           receipts +
           " id='Quillomsg_1'/></message>"
           // A bounce from the recipient's server, and one about a message never sent.
           "<message from='example.com' id='Quillomsg_4' type='error'><error type='cancel'>"
           "<service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>"
           "<message from='example.com' id='Quillomsg_99' type='error'><error type='cancel'/>"
           "</message>"
           // Another server cannot fail ann's message.
           "<message from='evil.example' id='Quillomsg_3' type='error'><error/></message>");
    // Event 201 stands for a receipt and carries no text, while 202 stands for a failed message
    // and names the error condition. They come in the order the server sent them, hence 2 before
    // 1.
    EXPECT_EQ(host_.events, (Lines{"message 201 from=ann@example.com text= local_id=2",
                                   "message 201 from=ann@example.com text= local_id=1",
                                   "message 202 from=nobody@example.com "
                                   "text=service-unavailable local_id=4"}));
}

// The host sees the bare address, while the receipt goes to the full one, as another resource of
// ann's did not ask for it. The id is copied from the message and escaped again, so its quote
// cannot end the attribute.
TEST_F(SessionTest, AReceiptIsAnsweredToTheResourceThatAsked) {
    SignIn();
    Server(
        "<message from='ann@example.com/Home' id='a\"1' type='chat'><body>hi</body>"
        "<request xmlns='urn:xmpp:receipts'/></message>");
    EXPECT_EQ(host_.events, (Lines{"message 4 from=ann@example.com text=hi"}));
    EXPECT_EQ(Sent(), (Lines{"<message to=\"ann@example.com/Home\"><received "
                             "xmlns=\"urn:xmpp:receipts\" id=\"a&quot;1\"/></message>"}));
}

}  // namespace
}  // namespace quillo::xmpp
