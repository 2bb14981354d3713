// MSN sessions over real loopback sockets against the scripted MSN service and a scripted
// Passport login server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "platform/main_loop.h"
#include "protocols/msn/msn_chats.h"
#include "protocols/msn/msn_net_network.h"
#include "protocols/msn/msn_notification_session.h"
#include "protocols/msn/msn_session.h"
#include "tests/peers/msn_peer_server.h"
#include "tests/peers/passport_peer.h"
#include "tests/peers/test_certificate_authority.h"
#include "tests/protocols/msn/fake_msn_network.h"

namespace quillo::msn::testing {
namespace {

using peers::MsnPeer;
using peers::MsnPeerServer;
using peers::PassportPeer;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;

// The limit handed to the loop for one wait, in milliseconds. It applies to each wait separately,
// so a test that waits three times may take up to 15000 before it fails.
constexpr int kWaitMs = 5000;
// The literals join into one string with no separator added, so "ver=" runs straight on into
// "2.1.0173.1,". Keep the commas at the ends of the pieces when editing it.
constexpr char kChallenge[] =
    "lc=1033,id=507,tw=40,fs=1,ru=http%3A%2F%2Fmessenger%2Emsn%2Ecom,ct=1062764229,kpp=1,kv=5,ver="
    "2.1.0173.1,"
    "tpf=43f8a4c8ed940c04e3740be46c4d1619";

// One client with everything it was built from: the host that records its events, its account
// record and the session itself. The session is declared last and so destroyed first, while the
// host and the account it was given still exist.
struct Side {
    FakeHost host;
    AccountRecord account;
    std::unique_ptr<MsnSession> session;

    // Filters the host's record by code and keeps the order of arrival, so index 0 is the earliest
    // event of that kind. The result is a copy: a saved one is a snapshot that later events do not
    // change, which is why the wait conditions call this afresh.
    std::vector<SeenEvent> Events(ImEvent code) const {
        std::vector<SeenEvent> out;
        for (const SeenEvent& e : host.events)
            if (e.code == code) out.push_back(e);
        return out;
    }
};

// What the service holds for Alice. The ticket is written out again in the tests' TicketFor calls,
// so a change here has to be made there too.
MsnPeer::Account AliceAccount() {
    MsnPeer::Account a;
    a.ticket = "t=alice&p=1";
    a.name = "Alice A";
    a.groups = {{"10", "Friends"}, {"20", "Work Mates"}};
    // Each row is there for a different result in the sign-in test. The rows with 11, 3, 5 and 9
    // come out as contacts, while Erin's 8 does not. Dave's 5 comes out blocked, and Erin's 8 and
    // Frank's 9 raise authorisation requests. Carol is in two groups with 20 first, and Frank's
    // group 99 has no entry in the group list above.
    a.contacts = {
        {"bob@test.example", "Bob B", "guid-bob", 11, "10", "", ""},
        {"carol@test.example", "Carol", "guid-carol", 3, "20,10", "AWY", "At lunch"},
        {"dave@test.example", "Dave", "guid-dave", 5, "", "", ""},
        {"erin@test.example", "Erin", "", 8, "", "", ""},
        {"frank@test.example", "Frank", "guid-frank", 9, "99", "BSY", ""},
    };
    return a;
}

// Alice is the one contact on Bob's list, as Bob is on hers, so either can start a chat with the
// other. His ticket differs from hers, which keeps the two logins apart at the service.
MsnPeer::Account BobAccount() {
    MsnPeer::Account b;
    b.ticket = "t=bob&p=2";
    b.name = "Bob B";
    b.contacts = {{"alice@test.example", "Alice A", "guid-alice", 11, "", "", ""}};
    return b;
}

// The fixture runs the service, a Passport server and the loop that drives the clients. A test
// first sets up accounts and the service's behaviour, then gives the Passport server its script,
// then calls Start and waits on the loop for a result. Accounts and scripts come before Start
// because the client begins to connect at once.
class MsnServiceTest : public ::testing::Test {
  protected:
    // The default Passport server presents the certificate from Trusted(), so sign-ins get through
    // the TLS handshake. A test that needs another certificate makes its own server and passes it
    // to Start.
    MsnServiceTest() : passport_server(TestCertificateAuthority::Shared().Trusted()) {}

    // Builds the account and the session and begins to connect, but does not wait for the sign-in;
    // callers follow it with SignedIn or a RunUntil of their own. Without a passport argument the
    // fixture's server is used.
    void Start(Side& side, const char* login, const char* password, int32_t status = kStatusOnline,
               const ScriptedServer* passport = nullptr) {
        // The account points at the service's dispatch port, so a client reaches the notification
        // server the way the service directs it. The whole record is replaced here, so any field a
        // test wants to set itself has to be set after Start.
        side.account =
            AccountRecord(kMsn, "127.0.0.1", service.PortOf(MsnPeer::Port::kDispatch),
                          StrView8::FromCString(login), StrView8::FromCString(password), status, 3);
        const std::string passport_host =
            "127.0.0.1:" +
            std::to_string((passport != nullptr ? *passport : passport_server).Port());
        // The network gets the fixture's loop, the same one RunUntil runs, and the Passport
        // address as host and port in one string.
        side.session = std::make_unique<MsnSession>(
            side.host, side.account, std::make_unique<NetMsnNetwork>(loop, passport_host));
        side.session->Connect();
    }
    bool RunUntil(const std::function<bool()>& done) { return loop.RunUntil(done, kWaitMs); }
    // Asks the service, not the client, and wants two things: the login is signed in and a status
    // has been recorded for it. The second comes later in the dialogue, so tests may go on to use
    // the session once this returns true. The login has to be spelt as it was given to AddAccount.
    bool SignedIn(const char* login) {
        return RunUntil([&] {
            return service.With(
                [&](MsnPeer& p) { return p.SignedIn(login) && !p.StatusOf(login).empty(); });
        });
    }
    ::testing::AssertionResult NoFailures() {
        // The list is copied out through With, like the other reads of the peer in these tests.
        // The first entry becomes the failure text, so the test log says what the service objected
        // to.
        const auto failures = service.With([](MsnPeer& p) { return p.failures(); });
        if (failures.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << failures.front();
    }
    // One scripted login: the request path, the host it is expected for and an answer carrying the
    // ticket. The ticket should be the one in the MsnPeer account, since the client passes it on
    // to the service to sign in.
    static PassportPeer::Exchange TicketFor(const std::string& ticket) {
        return {"/login2.srf", "127.0.0.1", PassportPeer::Ticket(ticket)};
    }

    // Declared first, so destroyed last, after both servers. The sessions in the tests are locals
    // or members of a derived fixture, so they are gone before the loop their networks were given.
    platform::MainLoop loop;
    MsnPeerServer service;
    ScriptedServer passport_server;
};

TEST_F(MsnServiceTest, SignInDownloadsTheListsAndAnswersTheChallenge) {
    ASSERT_TRUE(service.Listening());
    service.With([](MsnPeer& p) {
        p.AddAccount("alice@test.example", AliceAccount());
        p.ChallengeAfterSignIn(true);
    });
    PassportPeer("alice@test.example", "secret", kChallenge)
        .Serve(passport_server, {TicketFor("t=alice&p=1")});
    Side a;
    // The login is typed in mixed case while the service knows the account in lower case; the
    // sign-in has to succeed all the same.
    Start(a, "Alice@Test.Example", "secret", kStatusAway);
    a.account.status_text = "";
    ASSERT_TRUE(SignedIn("alice@test.example"));
    ASSERT_TRUE(RunUntil([&] {
        return service.With([](MsnPeer& p) { return p.ChallengeAnswered("alice@test.example"); });
    }));
    // The ChallengeAnswered wait looks at the service's side and says nothing about what the
    // client has received. This one lets the presence and status texts reach the client before
    // they are checked.
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::StatusTextChanged).size() >= 2; }));
    EXPECT_TRUE(passport_server.Finish());

    EXPECT_EQ(a.Events(ImEvent::SignedIn).size(), 1u);
    const auto listed = a.Events(ImEvent::ContactAdded);
    // Four of the five rows: Erin is missing because her 8 makes her a request and not a contact.
    // This has to be an ASSERT, as the lines below index into the list.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].id, "bob@test.example");
    EXPECT_EQ(listed[0].group, "Friends");
    EXPECT_EQ(listed[1].id, "carol@test.example");
    // Carol's groups are "20,10", and the first of them, 20, gives the name shown.
    EXPECT_EQ(listed[1].group, "Work Mates");
    EXPECT_EQ(listed[2].id, "dave@test.example");
    EXPECT_EQ(listed[2].blocked, 1);
    // No group 99 exists in the account, so the id itself stands in for the name.
    EXPECT_EQ(listed[3].group, "99");
    const auto requests = a.Events(ImEvent::AuthorisationRequest);
    // Bob is on the same kind of list with 11 but raises no request; only Erin and Frank do.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].id, "erin@test.example");
    EXPECT_EQ(requests[1].id, "frank@test.example");

    const auto presence = a.Events(ImEvent::ContactStatus);
    bool carol_away = false;
    // Looks for Carol's event anywhere in the list, since the order and number of presence events
    // are not what is being tested.
    for (const SeenEvent& e : presence)
        carol_away = carol_away || (e.id == "carol@test.example" && e.status == kStatusAway);
    EXPECT_TRUE(carol_away);
    EXPECT_EQ(a.Events(ImEvent::StatusTextChanged)[0].status_text, u"At lunch");
    // The kStatusAway passed to Start has to arrive at the service as AWY, the same code that
    // Carol's row uses in the other direction.
    EXPECT_EQ(service.With([](MsnPeer& p) { return p.StatusOf("alice@test.example"); }), "AWY");

    // The account's own commands reach the service after the sign-in.
    ContactRecord dave(kMsn);
    dave.id = "dave@test.example";
    // Dave was listed as blocked above, so this is a real change. The record holds just the
    // protocol and the id, which is enough for the command.
    a.session->UnblockContact(dave);
    ASSERT_TRUE(RunUntil([&] { return !a.Events(ImEvent::ContactAllowed).empty(); }));
    EXPECT_EQ(a.Events(ImEvent::ContactAllowed)[0].id, "dave@test.example");
    EXPECT_TRUE(NoFailures());
}

TEST_F(MsnServiceTest, OneAddressForDispatchAndNotification) {
    service.With([](MsnPeer& p) {
        p.AddAccount("alice@test.example", AliceAccount());
        p.AnswerOnDispatch(true);
    });
    PassportPeer("alice@test.example", "secret", kChallenge)
        .Serve(passport_server, {TicketFor("t=alice&p=1")});
    Side a;
    Start(a, "alice@test.example", "secret");
    ASSERT_TRUE(SignedIn("alice@test.example"));
    // There is no separate wait for the contacts. The count relies on the client having handled
    // the lists before it sends the status that SignedIn waits for.
    EXPECT_EQ(a.Events(ImEvent::ContactAdded).size(), 4u);
    EXPECT_TRUE(passport_server.Finish());
    EXPECT_TRUE(NoFailures());
}

TEST_F(MsnServiceTest, NotificationRedirectSignsInOnTheNewServer) {
    service.With([](MsnPeer& p) {
        p.AddAccount("alice@test.example", AliceAccount());
        p.RedirectFirstNotification(true);
    });
    // One exchange is scripted although the client meets two notification servers on the way, so a
    // single Passport login has to be enough for the whole sign-in.
    PassportPeer("alice@test.example", "secret", kChallenge)
        .Serve(passport_server, {TicketFor("t=alice&p=1")});
    Side a;
    Start(a, "alice@test.example", "secret");
    ASSERT_TRUE(SignedIn("alice@test.example"));
    EXPECT_EQ(a.Events(ImEvent::SignedIn).size(), 1u);
    EXPECT_EQ(a.Events(ImEvent::ContactAdded).size(), 4u);  // the lists of the new server only
    EXPECT_TRUE(passport_server.Finish());
    EXPECT_TRUE(NoFailures());
}

TEST_F(MsnServiceTest, SignedInElsewhereEndsTheSessionWithStatus4) {
    service.With([](MsnPeer& p) { p.AddAccount("alice@test.example", AliceAccount()); });
    PassportPeer("alice@test.example", "secret", kChallenge)
        .Serve(passport_server, {TicketFor("t=alice&p=1")});
    Side a;
    Start(a, "alice@test.example", "secret");
    ASSERT_TRUE(SignedIn("alice@test.example"));
    // The service acts as if the same account had signed in from another place. The session has to
    // end by itself with kDisconnectFailed, unlike the certificate failure further down, which
    // ends with kDisconnectReconnect.
    service.With([](MsnPeer& p) { p.SignInElsewhere("alice@test.example"); });
    ASSERT_TRUE(RunUntil([&] { return a.session->GetDisconnectionStatus() != 0; }));
    EXPECT_EQ(a.session->GetDisconnectionStatus(), kDisconnectFailed);
    EXPECT_EQ(a.Events(ImEvent::ServiceOffline).size(), 1u);
    EXPECT_TRUE(passport_server.Finish());
}

TEST_F(MsnServiceTest, WrongTicketIsRefusedByTheNotificationServer) {
    service.With([](MsnPeer& p) { p.AddAccount("alice@test.example", AliceAccount()); });
    // The refusal is scripted at the Passport server: it answers with Refused() and hands out no
    // ticket. The session has to report this as a refused login and not as a lost connection.
    PassportPeer("alice@test.example", "secret", kChallenge)
        .Serve(passport_server, {{"/login2.srf", "127.0.0.1", PassportPeer::Refused()}});
    Side a;
    Start(a, "alice@test.example", "secret");
    ASSERT_TRUE(RunUntil([&] { return a.session->GetDisconnectionStatus() != 0; }));
    EXPECT_EQ(a.session->GetDisconnectionStatus(), kDisconnectLoginRefused);
    EXPECT_TRUE(passport_server.Finish());
}

// The profile message that follows USR OK carries lines that look like commands (sign out,
// redirect, presence): it is read past by its length and none of them is acted on.
TEST_F(MsnServiceTest, ProfileMessageIsReadPastAndNothingInItIsActedOn) {
    // After the headers and the blank line come four lines in the form of commands, and each would
    // leave a trace if it were obeyed. OUT OTH would mark the session as signed in elsewhere, XFR
    // would lead to a second sign-in on a port the service really has, NLN would give a status
    // event for Bob, and SYN would disturb the lists. The checks below look for these traces.
    const std::string profile =
        "MIME-Version: 1.0\r\nContent-Type: text/x-msmsgsprofile; charset=UTF-8\r\n"
        "LoginTime: 1136000000\r\n\r\nOUT OTH\r\nXFR 9 NS 127.0.0.1:" +
        std::to_string(service.PortOf(MsnPeer::Port::kRedirected)) +
        " U D\r\nNLN BSY bob@test.example Bob 0\r\nSYN 9 x y 0 0\r\n";
    service.With([&](MsnPeer& p) {
        p.AddAccount("alice@test.example", AliceAccount());
        p.ProfileAfterSignIn(profile);
    });
    PassportPeer("alice@test.example", "secret", kChallenge)
        .Serve(passport_server, {TicketFor("t=alice&p=1")});
    Side a;
    Start(a, "alice@test.example", "secret");
    ASSERT_TRUE(SignedIn("alice@test.example"));
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::ContactAdded).size() == 4; }));
    EXPECT_EQ(a.Events(ImEvent::SignedIn).size(), 1u);
    for (const SeenEvent& e : a.Events(ImEvent::ContactStatus)) EXPECT_NE(e.id, "bob@test.example");
    EXPECT_FALSE(a.session->Notification().IsSignedInElsewhere());
    EXPECT_EQ(a.session->GetDisconnectionStatus(), kNotDisconnected);
    // One sign-in: the redirect inside the payload was not followed to the other server.
    const auto commands =
        service.With([](MsnPeer& p) { return p.CommandsOf("alice@test.example"); });
    // A followed redirect would mean a second sign-in and so a second SYN for this account.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "SYN"), 1);
    EXPECT_TRUE(passport_server.Finish());
    EXPECT_TRUE(NoFailures());
}

// The login server's certificate is for another name: the session ends with that fault, naming
// the login server and the reason, for the manager to report (and not to retry).
TEST_F(MsnServiceTest, PassportCertificateForAnotherNameEndsTheSignInWithItsFault) {
    service.With([](MsnPeer& p) { p.AddAccount("alice@test.example", AliceAccount()); });
    // A server of its own, because the fixture's one presents the trusted certificate. It is
    // passed to Start below in place of the default.
    ScriptedServer passport(TestCertificateAuthority::Shared().OtherHost());
    passport.Run([](ScriptedServer& s) {
        // The result of Accept is not looked at, since a failed handshake is what this test wants.
        // Returning true ends the script as completed, which Finish checks at the end.
        s.Accept();  // the client refuses the handshake
        return true;
    });
    Side a;
    Start(a, "alice@test.example", "secret", kStatusOnline, &passport);
    ASSERT_TRUE(RunUntil([&] { return a.session->GetDisconnectionStatus() != 0; }));
    const ConnectionFault& fault = a.session->LastFault();
    EXPECT_EQ(fault.kind, FaultKind::kCertificate);
    EXPECT_EQ(fault.reason, FaultReason::kOtherHost);
    EXPECT_EQ(fault.host.ToStd(), "127.0.0.1");
    EXPECT_EQ(fault.port, passport.Port());
    // The status is the general one for a broken connection, so it is the fault's kind and reason
    // that set this case apart.
    EXPECT_EQ(a.session->GetDisconnectionStatus(), kDisconnectReconnect);
    EXPECT_TRUE(passport.Finish());
}

// Builds a message addressed by protocol and id alone. The local id is left unset; tests that
// check delivery reports set it themselves to match each report to its message.
MessageRecord Message(const char* to, const std::string& text) {
    ContactRecord contact(kMsn);
    contact.id = StrView8::FromCString(to);
    MessageRecord message(contact);
    message.SetText(text);
    return message;
}

TEST_F(MsnServiceTest, TwoSessionsChatThroughTheSwitchboardWithInvitationsBothWays) {
    service.With([](MsnPeer& p) {
        p.AddAccount("alice@test.example", AliceAccount());
        p.AddAccount("bob@test.example", BobAccount());
    });
    // Both clients log in during the same stretch of the loop, and each Passport server follows
    // one script. A server for each keeps the two logins from meeting each other's exchange.
    ScriptedServer bob_passport(TestCertificateAuthority::Shared().Trusted());
    PassportPeer("alice@test.example", "secret", kChallenge)
        .Serve(passport_server, {TicketFor("t=alice&p=1")});
    PassportPeer("bob@test.example", "bob-pw", kChallenge)
        .Serve(bob_passport, {TicketFor("t=bob&p=2")});
    Side a;
    Side b;
    Start(a, "alice@test.example", "secret");
    Start(b, "bob@test.example", "bob-pw", kStatusOnline, &bob_passport);
    ASSERT_TRUE(SignedIn("alice@test.example"));
    ASSERT_TRUE(SignedIn("bob@test.example"));

    // Alice calls Bob: Bob is invited (RNG) and answers (ANS).
    const std::string hello =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xF0\x9F\x98\x80 \xD0\x9F\xD1\x80\xD0\xB8";
    // The text mixes two-byte and four-byte UTF-8 sequences. Its literal is split before the "e"
    // because a hex escape takes in every hex digit that follows, so \x9F and "e" in one piece
    // would read as \x9Fe. The two messages go out back to back with no chat open yet, so both
    // have to wait for the switchboard and then arrive in order.
    a.session->SendMessage(Message("bob@test.example", hello));
    a.session->SendMessage(Message("bob@test.example", "second"));
    ASSERT_TRUE(RunUntil([&] { return b.Events(ImEvent::Message).size() == 2; }));
    EXPECT_EQ(b.Events(ImEvent::Message)[0].id, "alice@test.example");
    EXPECT_EQ(b.Events(ImEvent::Message)[0].name, "Alice A");
    EXPECT_EQ(b.Events(ImEvent::Message)[0].text, hello);
    EXPECT_EQ(b.Events(ImEvent::Message)[1].text, "second");

    // Bob answers on the invitation's switchboard; his typing notification was never shown.
    b.session->SendMessage(Message("alice@test.example", "\xE2\x82\xAC back"));
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::Message).size() == 1; }));
    EXPECT_EQ(a.Events(ImEvent::Message)[0].text, "\xE2\x82\xAC back");
    // Still one invitation after messages in both directions: Bob's reply used the chat that Alice
    // had opened.
    EXPECT_EQ(service.With([](MsnPeer& p) { return p.invitations(); }), 1);

    // The chat ends; Bob starts the next one, so Alice is the one invited now.
    service.With([](MsnPeer& p) { p.CloseSwitchboards(); });
    // Both ends have to see the close before Bob writes again; otherwise his message could go to
    // the chat that is just ending. The slot stays in place after its switchboard has ended, so
    // index 0 is still valid.
    ASSERT_TRUE(RunUntil([&] {
        return a.session->Chats().Slots()[0]->switchboard->IsEnded() &&
               b.session->Chats().Slots()[0]->switchboard->IsEnded();
    }));
    b.session->SendMessage(Message("alice@test.example", "again"));
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::Message).size() == 2; }));
    EXPECT_EQ(a.Events(ImEvent::Message)[1].text, "again");
    a.session->SendMessage(Message("bob@test.example", "ok"));
    ASSERT_TRUE(RunUntil([&] { return b.Events(ImEvent::Message).size() == 3; }));
    EXPECT_EQ(b.Events(ImEvent::Message)[2].text, "ok");
    // One call from Alice and one from Bob. Her "ok" went back over his switchboard and added
    // none.
    EXPECT_EQ(service.With([](MsnPeer& p) { return p.invitations(); }), 2);
    EXPECT_TRUE(passport_server.Finish());
    EXPECT_TRUE(bob_passport.Finish());
    EXPECT_TRUE(NoFailures());
}

TEST_F(MsnServiceTest, TypingBothWaysAndAcknowledgedOrRefusedMessages) {
    service.With([](MsnPeer& p) {
        p.AddAccount("alice@test.example", AliceAccount());
        p.AddAccount("bob@test.example", BobAccount());
        p.RefuseMessagesHolding("undeliverable");
    });
    ScriptedServer bob_passport(TestCertificateAuthority::Shared().Trusted());
    PassportPeer("alice@test.example", "secret", kChallenge)
        .Serve(passport_server, {TicketFor("t=alice&p=1")});
    PassportPeer("bob@test.example", "bob-pw", kChallenge)
        .Serve(bob_passport, {TicketFor("t=bob&p=2")});
    Side a;
    Side b;
    Start(a, "alice@test.example", "secret");
    Start(b, "bob@test.example", "bob-pw", kStatusOnline, &bob_passport);
    ASSERT_TRUE(SignedIn("alice@test.example"));
    ASSERT_TRUE(SignedIn("bob@test.example"));

    MessageRecord hello = Message("bob@test.example", "hello");
    // The local id comes back in the delivery report and is how the report is matched to its
    // message.
    hello.local_id = 1;
    a.session->SendMessage(hello);
    // Bob's copy and Alice's acknowledgement travel over different connections, so either may come
    // first; the wait covers both.
    ASSERT_TRUE(RunUntil([&] {
        return b.Events(ImEvent::Message).size() == 1 &&
               a.Events(ImEvent::MessageDelivered).size() == 1;
    }));
    EXPECT_EQ(a.Events(ImEvent::MessageDelivered)[0].local_id, 1u);
    EXPECT_EQ(a.Events(ImEvent::MessageDelivered)[0].id, "bob@test.example");

    // Typing both ways, on the conversation's switchboard.
    ContactRecord bob(kMsn);
    bob.id = "bob@test.example";
    a.session->SendTyping(bob, kChatStateComposing);
    ASSERT_TRUE(RunUntil([&] { return b.Events(ImEvent::Typing).size() == 1; }));
    EXPECT_EQ(b.Events(ImEvent::Typing)[0].id, "alice@test.example");
    EXPECT_EQ(b.Events(ImEvent::Typing)[0].chat_state, kChatStateComposing);
    ContactRecord alice(kMsn);
    alice.id = "alice@test.example";
    b.session->SendTyping(alice, kChatStateComposing);
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::Typing).size() == 1; }));
    EXPECT_EQ(a.Events(ImEvent::Typing)[0].id, "bob@test.example");

    // The switchboard refuses a message: it is reported not delivered, and never arrives.
    MessageRecord refused = Message("bob@test.example", "undeliverable");
    refused.local_id = 2;
    a.session->SendMessage(refused);
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::MessageNotDelivered).size() == 1; }));
    EXPECT_EQ(a.Events(ImEvent::MessageNotDelivered)[0].local_id, 2u);
    // Bob still has just "hello", so the refused text did not reach him before the report did.
    EXPECT_EQ(b.Events(ImEvent::Message).size(), 1u);
    EXPECT_EQ(a.Events(ImEvent::Message).size(), 0u);  // typing never became a line
    EXPECT_TRUE(NoFailures());
}

// Alice and Bob signed in to the service, each through a Passport server of their own.
class MsnChatLossTest : public MsnServiceTest {
  protected:
    // A second server, for the reason that each one runs a single script; it stays idle when Bob
    // does not sign in.
    MsnChatLossTest() : bob_passport(TestCertificateAuthority::Shared().Trusted()) {}

    // Signs Alice in completely before Bob starts. With false, Bob still has an account at the
    // service and a place on Alice's list but is not online. Tests set the service's special
    // behaviour before calling this, so it is in force from the first message.
    void SignInBoth(bool with_bob = true) {
        service.With([](MsnPeer& p) {
            p.AddAccount("alice@test.example", AliceAccount());
            p.AddAccount("bob@test.example", BobAccount());
        });
        PassportPeer("alice@test.example", "secret", kChallenge)
            .Serve(passport_server, {TicketFor("t=alice&p=1")});
        Start(a, "alice@test.example", "secret");
        ASSERT_TRUE(SignedIn("alice@test.example"));
        if (!with_bob) return;
        PassportPeer("bob@test.example", "bob-pw", kChallenge)
            .Serve(bob_passport, {TicketFor("t=bob&p=2")});
        Start(b, "bob@test.example", "bob-pw", kStatusOnline, &bob_passport);
        ASSERT_TRUE(SignedIn("bob@test.example"));
    }
    // The direction is fixed, from Alice to Bob, so reports are looked for on side a and arrivals
    // on side b.
    void SendNumbered(const std::string& text, uint32_t local_id) {
        MessageRecord message = Message("bob@test.example", text);
        message.local_id = local_id;
        a.session->SendMessage(message);
    }

    // Declared before the two sides, so both sessions are destroyed while their Passport servers
    // still exist.
    ScriptedServer bob_passport;
    Side a;
    Side b;
};

TEST_F(MsnChatLossTest, SwitchboardClosedRightAfterAMessageReportsItNotDelivered) {
    service.With([](MsnPeer& p) { p.CloseOnMessagesHolding("caught by the close"); });
    SignInBoth();
    // The acknowledged first message proves that the switchboard is open. The next one is
    // therefore lost on a working chat and not while waiting for one.
    SendNumbered("hello", 1);
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::MessageDelivered).size() == 1; }));

    SendNumbered("caught by the close", 2);
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::MessageNotDelivered).size() == 1; }));
    const SeenEvent report = a.Events(ImEvent::MessageNotDelivered)[0];
    EXPECT_EQ(report.local_id, 2u);
    EXPECT_EQ(report.id, "bob@test.example");
    EXPECT_EQ(report.text, "chat closed");

    // The conversation goes on on a new switchboard.
    SendNumbered("after", 3);
    // The count is a running total: "hello" and "after" make two, and index 1 is the later of
    // them. Bob's list below has the same two, without the lost message between them.
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::MessageDelivered).size() == 2; }));
    EXPECT_EQ(a.Events(ImEvent::MessageDelivered)[1].local_id, 3u);
    ASSERT_TRUE(RunUntil([&] { return b.Events(ImEvent::Message).size() == 2; }));
    EXPECT_EQ(b.Events(ImEvent::Message)[0].text, "hello");
    EXPECT_EQ(b.Events(ImEvent::Message)[1].text, "after");
    EXPECT_EQ(a.Events(ImEvent::MessageNotDelivered).size(), 1u);
    EXPECT_TRUE(NoFailures());
}

TEST_F(MsnChatLossTest, MessagesQueuedForARefusedSwitchboardAreReportedInOrder) {
    // The code given here comes back inside the report text, as "chat refused: 913".
    service.With([](MsnPeer& p) { p.RefuseSwitchboards("913"); });
    SignInBoth(false);
    SendNumbered("first", 1);
    SendNumbered("second", 2);
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::MessageNotDelivered).size() == 2; }));
    const auto reports = a.Events(ImEvent::MessageNotDelivered);
    EXPECT_EQ(reports[0].local_id, 1u);
    EXPECT_EQ(reports[1].local_id, 2u);
    for (const SeenEvent& report : reports) {
        EXPECT_EQ(report.id, "bob@test.example");
        EXPECT_EQ(report.text, "chat refused: 913");
    }
    // A refused chat concerns its own messages; the sign-in carries on.
    EXPECT_EQ(a.session->GetDisconnectionStatus(), kNotDisconnected);
    // The queue has to be emptied along with the reports, or a later chat with Bob could send
    // messages already reported as lost.
    EXPECT_TRUE(a.session->Chats().Slots()[0]->queue.empty());
    EXPECT_TRUE(NoFailures());
}

// The two ways a session ends here: the user's own sign-out and the service's notice of a sign-in
// elsewhere.
enum class SessionEnd { kSignedOut, kSignedInElsewhere };

class MsnSessionEndTest : public MsnChatLossTest,
                          public ::testing::WithParamInterface<SessionEnd> {};

// Messages the switchboard never acknowledged come back not delivered at the moment the session
// learns that it ends (the user signs out, or the service ends the connection), ahead of the
// service's offline event; nothing is left to the session's destruction.
TEST_P(MsnSessionEndTest, UnacknowledgedMessagesComeBackNotDelivered) {
    // The service withholds acknowledgement for texts holding "held". "hello" does not contain it
    // and is acknowledged, while "held one" and "held two" are not.
    service.With([](MsnPeer& p) { p.HoldAcknowledgementsFor("held"); });
    SignInBoth();
    SendNumbered("hello", 1);
    SendNumbered("held one", 2);
    SendNumbered("held two", 3);
    // Three arrivals at Bob and one acknowledgement at Alice leave exactly the messages with ids 2
    // and 3 open when the session ends.
    ASSERT_TRUE(RunUntil([&] {
        return b.Events(ImEvent::Message).size() == 3 &&
               a.Events(ImEvent::MessageDelivered).size() == 1;
    }));
    EXPECT_TRUE(a.Events(ImEvent::MessageNotDelivered).empty());

    if (GetParam() == SessionEnd::kSignedOut) {
        // No loop run follows this call, so the reports have to be made inside SayGoodbye itself.
        // The other branch has to wait, because the notice comes over the network.
        a.session->SayGoodbye(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
    } else {
        service.With([](MsnPeer& p) { p.SignInElsewhere("alice@test.example"); });
        ASSERT_TRUE(RunUntil([&] { return a.session->GetDisconnectionStatus() != 0; }));
    }
    const auto reports = a.Events(ImEvent::MessageNotDelivered);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].local_id, 2u);
    EXPECT_EQ(reports[1].local_id, 3u);
    for (const SeenEvent& report : reports) {
        EXPECT_EQ(report.id, "bob@test.example");
        EXPECT_EQ(report.text, "signed out");
    }
    const std::vector<ImEvent> codes = a.host.Codes();
    const auto offline = std::find(codes.begin(), codes.end(), ImEvent::ServiceOffline);
    // If no offline event was recorded, offline is the end of the list and the comparison still
    // holds, as the two reports were already found above.
    EXPECT_LT(std::find(codes.begin(), codes.end(), ImEvent::MessageNotDelivered), offline);

    a.session.reset();  // reported once: the session's end adds nothing
    // The host belongs to the side and outlives the session, so its events can still be read after
    // the reset.
    EXPECT_EQ(a.Events(ImEvent::MessageNotDelivered).size(), 2u);
    EXPECT_TRUE(NoFailures());
}

INSTANTIATE_TEST_SUITE_P(Endings, MsnSessionEndTest,
                         ::testing::Values(SessionEnd::kSignedOut, SessionEnd::kSignedInElsewhere),
                         [](const auto& info) {
                             // The name becomes part of the test's name, where GoogleTest wants
                             // letters and digits and no two alike.
                             return std::string(info.param == SessionEnd::kSignedOut
                                                    ? "SignedOut"
                                                    : "SignedInElsewhere");
                         });

TEST_F(MsnChatLossTest, MessageToAnAbsentPartnerIsReportedNotDelivered) {
    // Bob's account exists, but he never signs in, so a call to him finds nobody.
    SignInBoth(false);
    SendNumbered("anyone there?", 7);
    ASSERT_TRUE(RunUntil([&] { return a.Events(ImEvent::MessageNotDelivered).size() == 1; }));
    EXPECT_EQ(a.Events(ImEvent::MessageNotDelivered)[0].local_id, 7u);
    EXPECT_EQ(a.Events(ImEvent::MessageNotDelivered)[0].text, "contact offline");
    // The service counted one call, so the client did try to reach Bob and the report follows from
    // the service's answer.
    EXPECT_EQ(service.With([](MsnPeer& p) { return p.unreachable_calls(); }), 1);
    EXPECT_TRUE(NoFailures());
}

}  // namespace
}  // namespace quillo::msn::testing
