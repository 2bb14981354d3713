#include <gtest/gtest.h>

#include <chrono>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/session/event_codes.h"
#include "protocols/msn/msn_challenge.h"
#include "tests/protocols/msn/msn_session_fixture.h"

namespace quillo::msn::testing {
namespace {

TEST_F(MsnSessionTest, SignInWalksDispatchNotificationAndPassport) {
    session->Connect();
    ASSERT_EQ(network->links.size(), 1u);
    EXPECT_EQ(Dispatch().host, "dispatch.test");
    EXPECT_EQ(Dispatch().port, 1863);
    Dispatch().Connected();
    EXPECT_EQ(Dispatch().TakeSent(), "VER 1 MSNP9 MSNP8 CVR0\r\n");
    Dispatch().Receive("VER 1 MSNP9 MSNP8 CVR0\r\n");
    EXPECT_EQ(Dispatch().TakeSent(), kDispatchCvr);  // the login lower-cased
    Dispatch().Receive("CVR 2 6.0.0602 6.0.0602 6.0.0602 x y\r\n");
    EXPECT_EQ(Dispatch().TakeSent(), "USR 3 TWN I me@example.com\r\n");
    Dispatch().Receive("XFR 3 NS 127.0.0.1:1864 0 127.0.0.1:1863\r\n");

    ASSERT_EQ(network->links.size(), 2u);
    EXPECT_EQ(Notification().host, "127.0.0.1");
    EXPECT_EQ(Notification().port, 1864);
    EXPECT_FALSE(Dispatch().closed);
    Notification().Connected();
    EXPECT_TRUE(Dispatch().closed);
    // A new connection counts from 1 again.
    EXPECT_EQ(Notification().TakeSent(), "VER 1 MSNP11 MSNP10 CVR0\r\n");
    Notification().Receive("VER 1 MSNP11 MSNP10 CVR0\r\n");
    EXPECT_EQ(Notification().TakeSent(), kNotificationCvr);
    Notification().Receive("CVR 2 6.0.0602 6.0.0602 6.0.0602 x y\r\n");
    EXPECT_EQ(Notification().TakeSent(), "USR 3 TWN I me@example.com\r\n");
    Notification().Receive("USR 3 TWN S lc=1033,id=507,tw=40\r\n");
    ASSERT_NE(network->passport, nullptr);
    EXPECT_EQ(network->passport->login, kLogin);
    EXPECT_EQ(network->passport->password, "secret");
    EXPECT_EQ(network->passport->challenges, std::vector<std::string>{"lc=1033,id=507,tw=40"});

    network->passport->listener.OnPassportTicket("t=1&p=2");
    EXPECT_EQ(Notification().TakeSent(), "USR 4 TWN S t=1&p=2\r\n");
    Notification().Receive("USR 4 OK me@example.com Me 1 0\r\n");
    EXPECT_EQ(Notification().TakeSent(), kSyn);
    EXPECT_TRUE(host.events.empty());

    Notification().Receive(kSyn.substr(0, kSyn.size() - 2) + " 0 0\r\n");
    EXPECT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::SignedIn});
    EXPECT_EQ(host.events[0].protocol, kMsn);
    EXPECT_TRUE(session->ReadyToSend());  // an empty list is synchronised at once
    EXPECT_EQ(Notification().TakeSent(), "CHG 6 NLN 268435492\r\n" + UuxLine(7, ""));
    // The manager's account copy keeps the configured server.
    EXPECT_EQ(account.host.Sv(), "dispatch.test");
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);
}

TEST_F(MsnSessionTest, SigningOffSaysOutOnTheNotificationConnection) {
    SignedIn();
    session->SayGoodbye(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    EXPECT_EQ(Notification().TakeSent(), "OUT\r\n");
}

TEST_F(MsnSessionTest, NoGoodbyeOnALostNotificationConnection) {
    SignedIn();
    Notification().PeerClosed();
    session->SayGoodbye(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    EXPECT_EQ(Notification().TakeSent(), "");
}

// The user's commands wait until the lists are synchronised: every contact line the list start
// announced has come.
TEST_F(MsnSessionTest, ReadyToSendOnceTheListsAreSynchronised) {
    Dispatched();
    Challenged();
    network->passport->listener.OnPassportTicket("t=1&p=2");
    Notification().Receive("USR 4 OK me@example.com Me 1 0\r\n");
    EXPECT_FALSE(session->ReadyToSend());
    // This reply announces two contacts and one group, so being authenticated and having the SYN
    // reply is not yet enough.
    Notification().Receive(kSyn.substr(0, kSyn.size() - 2) + " 2 1\r\n");
    EXPECT_FALSE(session->ReadyToSend());
    // The group and one of the two contacts have come. The session must still wait, or a command
    // could run against half a list.
    Notification().Receive("LSG Friends 1\r\nLST N=bob@x.test F=Bob C=guid-b 3 1\r\n");
    EXPECT_FALSE(session->ReadyToSend());
    Notification().Receive("LST N=amy@x.test F=Amy C=guid-a 3 1\r\n");
    EXPECT_TRUE(session->ReadyToSend());
}

// A dispatch server may send the Passport challenge itself instead of a referral. The session then
// opens a second link to the same host and port and logs in there from the start, rather than
// going on with the dispatch link.
TEST_F(MsnSessionTest, DispatchThatAnswersWithTheChallengeHandsOverToItsOwnAddress) {
    session->Connect();
    Dispatch().Connected();
    // Both replies arrive in one block, so the session has to split the input at line ends and
    // handle each line in turn.
    Dispatch().Receive("VER 1 MSNP9 MSNP8 CVR0\r\nCVR 2 6.0.0602 6.0.0602 6.0.0602 x y\r\n");
    Dispatch().Receive("USR 3 TWN S lc=1033,id=507\r\n");
    ASSERT_EQ(network->links.size(), 2u);
    EXPECT_EQ(Notification().host, "dispatch.test");
    EXPECT_EQ(Notification().port, 1863);
    Challenged();
    EXPECT_TRUE(Dispatch().closed);
    // Nothing has drained the new link since it connected, so its three log-in commands come out
    // together.
    EXPECT_EQ(Notification().TakeSent(),
              "VER 1 MSNP11 MSNP10 CVR0\r\n" + kNotificationCvr + "USR 3 TWN I me@example.com\r\n");
    // Only the notification server's challenge reaches Passport; passing on the dispatch one as
    // well would make this count 2.
    EXPECT_EQ(network->passport->challenges.size(), 1u);
}

// Without a referral there is nowhere to go on to, so losing the dispatch link counts as a lost
// connection. The host is told of it exactly once.
TEST_F(MsnSessionTest, DispatchLostBeforeTheHandOverAsksForAReconnect) {
    session->Connect();
    Dispatch().Connected();
    Dispatch().PeerClosed();
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
    EXPECT_EQ(host.disconnection_notes, 1);
}

TEST_F(MsnSessionTest, DispatchClosingAfterItsReferralIsNoLoss) {
    Dispatched();
    // The dispatch server hangs up before the notification link is connected. The referral has
    // already been taken, so the status stays 0 and the log-in goes on over the new link.
    Dispatch().PeerClosed();
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);
    Notification().Connected();
    EXPECT_EQ(Notification().TakeSent(), "VER 1 MSNP11 MSNP10 CVR0\r\n");
}

TEST_F(MsnSessionTest, ReferralWithoutAPortTakesTheStandardOne) {
    session->Connect();
    Dispatch().Connected();
    Dispatch().Receive("XFR 3 SB 1.2.3.4:5 CKI x\r\n");  // not a notification referral
    EXPECT_EQ(network->links.size(), 1u);
    // There is no colon in the address, so the host is taken whole and the port falls back to
    // 1863.
    Dispatch().Receive("XFR 3 NS ns.test 0\r\n");
    ASSERT_EQ(network->links.size(), 2u);
    EXPECT_EQ(Notification().port, 1863);
}

TEST_F(MsnSessionTest, ReferralsToLongServerNamesAreFollowedWhole) {
    const std::string ns = "notification-server-01.eu-west.msgr.example.org";  // 48 characters
    const std::string other = "notification-server-02.eu-west.msgr.example.org";
    session->Connect();
    Dispatch().Connected();
    Dispatch().Receive("XFR 3 NS " + ns + ":1864 0\r\n");
    // The host must arrive uncut, because a shortened name would lead to a different server or to
    // none.
    EXPECT_EQ(Notification().host, ns);
    Notification().Connected();
    // A referral on the notification connection is followed in the same way, and Notification()
    // then returns the newest link.
    Notification().Receive("XFR 1 NS " + other + ":1865 0\r\n");
    EXPECT_EQ(Notification().host, other);
    EXPECT_EQ(Notification().port, 1865);
}

// A referral that cannot be followed ends the sign-in at once with an event, on the dispatch
// connection and on the notification connection alike.
TEST_F(MsnSessionTest, UnusableReferralEndsTheSignInWithAnEvent) {
    const std::string long_host(300, 'h');
    for (const std::string& address : {std::string("127.0.0.1:99999"), std::string("127.0.0.1:0"),
                                       std::string(":1864"), long_host + ":1864"}) {
        SCOPED_TRACE(address);
        for (const bool on_notification : {false, true}) {
            FakeHost seen;
            AccountRecord copy(account);
            auto net = std::make_unique<FakeNetwork>();
            FakeNetwork& fake = *net;
            MsnSession s(seen, copy, std::move(net));
            s.Connect();
            FakeLink& link = *fake.links.at(0);
            link.Connected();
            if (on_notification) {
                link.Receive("XFR 3 NS 127.0.0.1:1864 0\r\n");
                fake.links.at(1)->Connected();
            }
            FakeLink& talking = *fake.links.back();
            talking.Receive("XFR 3 NS " + address + " 0\r\n");
            EXPECT_EQ(fake.links.size(), on_notification ? 2u : 1u);
            EXPECT_TRUE(talking.closed);
            EXPECT_EQ(s.GetDisconnectionStatus(), kDisconnectFailed);
            ASSERT_FALSE(seen.events.empty());
            EXPECT_EQ(seen.events.back().code, ImEvent::RedirectUnusable);
        }
    }
}

TEST_F(MsnSessionTest, RedirectChainStopsAfterTenWithAnEvent) {
    Dispatched();
    for (int i = 0; i < 10; ++i) {
        Notification().Connected();
        Notification().Receive("XFR 1 NS 10.0.0." + std::to_string(i + 1) + ":1863 0\r\n");
    }
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
    const size_t links = network->links.size();
    Notification().Connected();
    Notification().Receive("XFR 1 NS 10.0.0.99:1863 0\r\n");
    EXPECT_EQ(network->links.size(), links);  // the eleventh is not followed
    EXPECT_TRUE(Notification().closed);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectFailed);
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.back().code, ImEvent::RedirectLimit);
}

TEST_F(MsnSessionTest, RedirectEmptiesTheListsAndStartsAgainAtIdOne) {
    SignedIn(1, 1);
    Notification().Receive("LSG Friends 1\r\nLST N=bob@x.test F=Bob C=guid-b 3 1\r\n");
    ContactArray groups;
    ContactRecord self;
    session->GetContactList(groups, self);
    EXPECT_EQ(groups.Count(), 1);
    // Notification() will return the new link after the redirect, so the old one is held by
    // reference to be checked later.
    FakeLink& old = Notification();
    old.TakeSent();

    old.Receive("XFR 9 NS 10.0.0.9:1865 U D\r\n");
    EXPECT_TRUE(old.closed);
    // The three links are the dispatch one, the first notification one and the redirect target.
    ASSERT_EQ(network->links.size(), 3u);
    EXPECT_EQ(Notification().host, "10.0.0.9");
    EXPECT_EQ(Notification().port, 1865);
    ContactArray after;
    // The new server sends its lists afresh, so contacts kept from the old one would be mixed with
    // them or show up twice.
    session->GetContactList(after, self);
    EXPECT_EQ(after.Count(), 0);
    EXPECT_TRUE(session->Notification().Lists().Entries(MsnList::kForward).empty());

    // Down until the new connection is up; then the log-in starts over at 1.
    session->SetStatus(kStatusAway);
    Notification().Connected();
    EXPECT_EQ(Notification().TakeSent(), "VER 1 MSNP11 MSNP10 CVR0\r\n");
    // A command that needs the authentication waits for the new server's USR OK.
    session->SetStatus(kStatusAway);
    EXPECT_EQ(Notification().TakeSent(), "");
    // The old server's connection ending is no loss.
    old.PeerClosed();
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);
}

// Commands are tried in three states: with no connection, connected but not authenticated, and
// authenticated. In the first two they are dropped, not queued.
TEST_F(MsnSessionTest, CommandGateHoldsCommandsUntilTheAuthentication) {
    session->SetStatus(kStatusBusy);  // nothing connected at all
    Dispatched();
    Challenged();
    Notification().TakeSent();
    session->SetStatusWithText(kStatusBusy, "later");
    session->KeepAlive();
    session->AddContact(ContactRecord(kMsn));
    EXPECT_EQ(Notification().TakeSent(), "");

    network->passport->listener.OnPassportTicket("t");
    Notification().Receive("USR 4 OK me@example.com Me 1 0\r\n");
    Notification().TakeSent();
    session->SetStatus(kStatusBusy);
    session->KeepAlive();
    // USR took id 4 and SYN id 5, so CHG 6 shows that the commands dropped earlier used up no ids.
    // PNG carries no id. The lists are not synchronised yet, so these two commands need just the
    // authentication.
    EXPECT_EQ(Notification().TakeSent(), "CHG 6 BSY 268435492\r\nPNG\r\n");
}

TEST_F(MsnSessionTest, StatusWordsSentAndReceived) {
    SignedIn();
    session->SetStatusWithText(kStatusInvisible, "Gone fishing");
    EXPECT_EQ(Notification().TakeSent(), "CHG 8 HDN 268435492\r\n" + UuxLine(9, "Gone fishing"));
    session->SetStatus(kStatusFreeForChat);
    EXPECT_EQ(Notification().TakeSent(), "CHG 10 NLN 268435492\r\n");

    Notification().Receive(
        "ILN 6 BRB bob@x.test Bob%20B 268435492\r\n"
        "NLN PHN carol@x.test Carol 0\r\n"
        "NLN LUN dave@x.test Dave 0\r\n"
        "NLN XYZ erin@x.test Erin 0\r\n"
        "FLN bob@x.test\r\n"
        "CHG 1 HDN 268435492\r\n"
        "CHG 9 FLN 0\r\n");
    ASSERT_EQ(host.events.size(), 9u);
    const struct {
        ImEvent code;
        const char* id;
        const char* name;
        int32_t status;
    } expected[] = {
        {ImEvent::ContactStatus, "bob@x.test", "Bob B", kStatusAway},
        {ImEvent::ContactStatus, "carol@x.test", "Carol", kStatusBusy},
        {ImEvent::ContactStatus, "dave@x.test", "Dave", kStatusNotAvailable},
        {ImEvent::ContactStatus, "erin@x.test", "Erin", kStatusOffline},
        {ImEvent::ContactStatus, "bob@x.test", "", kStatusOffline},
        {ImEvent::StatusTextChanged, "bob@x.test", "", kStatusOffline},
        {ImEvent::ContactStatus, "", "", kStatusInvisible},
        {ImEvent::ContactStatus, "", "", kStatusOffline},
        {ImEvent::StatusTextChanged, "", "", kStatusOffline},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.events[i].code, expected[i].code);
        EXPECT_EQ(host.events[i].id, expected[i].id);
        EXPECT_EQ(host.events[i].name, expected[i].name);
        EXPECT_EQ(host.events[i].status, expected[i].status);
    }
}

TEST_F(MsnSessionTest, ChallengeIsAnsweredWithTheProductIdAndThirtyTwoDigits) {
    SignedIn();
    Notification().Receive("CHL 0 29409134351025259292\r\n");
    const std::string answer = ChallengeAnswer("29409134351025259292");
    // The 32 announces the payload's length in bytes. The payload follows the line directly and
    // has no line end of its own; an extra CR LF would put the server out of step.
    EXPECT_EQ(Notification().TakeSent(), "QRY 8 PROD0090YUAUV{2B 32\r\n" + answer);
}

TEST_F(MsnSessionTest, LineOf700BytesIsReadAsItsFirst599) {
    SignedIn();
    // The first 599 bytes are kept. "CHL 0 " takes 6 of them, which leaves 593 digits for the
    // answer. The rest up to the line end is discarded, so the NLN line after it is still read
    // correctly.
    const std::string challenge(694, '7');  // "CHL 0 " + 694 = 700 bytes
    Notification().Receive("CHL 0 " + challenge + "\r\nNLN NLN bob@x.test Bob 0\r\n");
    EXPECT_EQ(Notification().TakeSent(),
              "QRY 8 PROD0090YUAUV{2B 32\r\n" + ChallengeAnswer(challenge.substr(0, 593)));
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].id, "bob@x.test");
}

TEST_F(MsnSessionTest, PersonalMessages) {
    SignedIn();
    const std::string with_psm =
        "<Data><PSM>Caf\xC3\xA9 \xF0\x9F\x98\x80</PSM><CurrentMedia></CurrentMedia></Data>";
    const std::string without_psm = "<Data><CurrentMedia></CurrentMedia></Data>";
    Notification().Receive("UBX bob@x.test 0\r\n");
    EXPECT_TRUE(host.events.empty());
    Notification().Receive("UBX bob@x.test " + std::to_string(with_psm.size()) + "\r\n" + with_psm);
    Notification().Receive("UBX carol@x.test " + std::to_string(without_psm.size()) + "\r\n" +
                           without_psm);
    Notification().Receive("UBX dave@x.test 11\r\n</PSM><PSM>");
    Notification().Receive("UUX 3 0\r\n");
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].code, ImEvent::StatusTextChanged);
    EXPECT_EQ(host.events[0].id, "bob@x.test");
    EXPECT_EQ(host.events[0].status_text, u"Caf\u00E9 \U0001F600");
    EXPECT_EQ(host.events[1].id, "carol@x.test");
    EXPECT_EQ(host.events[1].status_text, u"");
    EXPECT_EQ(host.events[2].id, "dave@x.test");
    EXPECT_EQ(host.events[2].status_text, u"");
}

TEST_F(MsnSessionTest, OversizedPersonalMessageKeepsTheStreamInStep) {
    SignedIn();
    const std::string payload = "<PSM>hi</PSM>" + std::string(100 * 1024, 'x');
    Notification().Receive("UBX bob@x.test " + std::to_string(payload.size()) + "\r\n" + payload +
                           "NLN AWY bob@x.test Bob 0\r\n");
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0].status_text, u"hi");
    EXPECT_EQ(host.events[1].code, ImEvent::ContactStatus);
    EXPECT_EQ(host.events[1].status, kStatusAway);
}

// Lengths that cannot be right: negative, garbled, missing, beyond anything MSN sends.
const char* const kBrokenLengths[] = {"-5", "99999999999", "2000000", "12ab", ""};
// Payload commands of the notification server, up to their length: the one the client reads
// and some it only reads past.
const char* const kPayloadCommands[] = {"UBX carol@x.test ", "MSG Hotmail Hotmail ", "NOT ",
                                        "GCF 0 Shields.xml "};

class MsnBrokenLengthTest
    : public MsnSessionTest,
      public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {};

TEST_P(MsnBrokenLengthTest, PayloadLengthEndsTheConnectionAsLostWithAnEvent) {
    const auto [command, length] = GetParam();
    SignedIn();
    host.events.clear();
    Notification().Receive(std::string(command) + length + "\r\nNLN AWY bob@x.test Bob 0\r\n");
    EXPECT_EQ(host.Codes(),
              (std::vector<ImEvent>{ImEvent::MalformedStream, ImEvent::ServiceOffline}));
    EXPECT_EQ(host.events[0].text,
              std::string("MSN server: payload length out of range: ") + length);
    EXPECT_TRUE(Notification().closed);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
}

INSTANTIATE_TEST_SUITE_P(Lengths, MsnBrokenLengthTest,
                         ::testing::Combine(::testing::ValuesIn(kPayloadCommands),
                                            ::testing::ValuesIn(kBrokenLengths)),
                         [](const auto& info) {
                             const std::string command = std::get<0>(info.param);
                             return command.substr(0, command.find(' ')) + "_" +
                                    std::to_string(info.index);
                         });

// Lines inside a payload that would each change the session if read as commands.
const std::string kCommandsInAPayload =
    "OUT OTH\r\nXFR 9 NS 10.0.0.9:1865 U D\r\nNLN BSY bob@x.test Bob 0\r\n"
    "CHL 0 15570131571988941333\r\nUBX bob@x.test 13\r\n<PSM>hi</PSM>\r\n";

std::string WithPayload(const std::string& line, const std::string& payload) {
    return line + std::to_string(payload.size()) + "\r\n" + payload;
}

// Whatever the server sends with a payload is read past by its length: nothing inside acts as a
// command, and the next line is read as the next command.
TEST_F(MsnSessionTest, PayloadsOfTheNotificationServerAreReadPastUnacted) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"profile", WithPayload("MSG Hotmail Hotmail ",
                                "MIME-Version: 1.0\r\nContent-Type: text/x-msmsgsprofile\r\n\r\n" +
                                    kCommandsInAPayload)},
        {"notice", WithPayload("NOT ", "<NOTIFICATION>\r\n" + kCommandsInAPayload)},
        {"client configuration", WithPayload("GCF 0 Shields.xml ", kCommandsInAPayload)},
        {"page", WithPayload("IPG ", kCommandsInAPayload)},
        {"own personal message confirmed", WithPayload("UUX 7 ", kCommandsInAPayload)},
        {"list addition", WithPayload("ADL 0 ", kCommandsInAPayload)},
        {"list removal", WithPayload("RML 0 ", kCommandsInAPayload)},
        {"network message", WithPayload("UBN bob@x.test 1 ", kCommandsInAPayload)},
        {"list confirmation without a payload", "ADL 12 OK\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto net = std::make_unique<FakeNetwork>();
        network = net.get();
        host.events.clear();
        session = std::make_unique<MsnSession>(host, account, std::move(net));
        SignedIn();
        const size_t links = network->links.size();
        Notification().Receive(c.bytes + "NLN AWY carol@x.test Carol 0\r\n");
        ASSERT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::ContactStatus});
        EXPECT_EQ(host.events[0].id, "carol@x.test");
        EXPECT_EQ(host.events[0].status, kStatusAway);
        EXPECT_EQ(Notification().TakeSent(), "");  // no challenge answered
        EXPECT_EQ(network->links.size(), links);   // no redirect followed
        EXPECT_FALSE(Notification().closed);
        EXPECT_FALSE(session->Notification().IsSignedInElsewhere());
        EXPECT_EQ(session->Notification().Phase(), MsnNotificationPhase::kReady);
        EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
    }
}

// The dispatch server's payloads are read past as well: a referral inside one is not followed.
TEST_F(MsnSessionTest, DispatchPayloadIsReadPastUnacted) {
    session->Connect();
    Dispatch().Connected();
    Dispatch().Receive("VER 1 MSNP9 MSNP8 CVR0\r\n" +
                       WithPayload("MSG Hotmail Hotmail ", kCommandsInAPayload) +
                       WithPayload("NOT ", "XFR 3 NS 10.0.0.9:1865 0 x\r\n") +
                       "CVR 2 6.0.0602 6.0.0602 6.0.0602 x y\r\n");
    EXPECT_EQ(network->links.size(), 1u);
    EXPECT_EQ(Dispatch().TakeSent(),
              "VER 1 MSNP9 MSNP8 CVR0\r\n" + kDispatchCvr + "USR 3 TWN I me@example.com\r\n");
    Dispatch().Receive("XFR 3 NS 127.0.0.1:1864 0 127.0.0.1:1863\r\n");
    ASSERT_EQ(network->links.size(), 2u);
    EXPECT_EQ(Notification().host, "127.0.0.1");
    EXPECT_TRUE(host.events.empty());
}

TEST_F(MsnSessionTest, DispatchPayloadLengthOutOfRangeEndsTheSignIn) {
    session->Connect();
    Dispatch().Connected();
    Dispatch().Receive("MSG Hotmail Hotmail 12ab\r\nXFR 3 NS 127.0.0.1:1864 0 x\r\n");
    EXPECT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::MalformedStream});
    EXPECT_EQ(host.events[0].text, "MSN server: payload length out of range: 12ab");
    EXPECT_TRUE(Dispatch().closed);
    EXPECT_EQ(network->links.size(), 1u);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
}

// The profile comes right after USR OK, before the list: the sign-in goes on as without it, and
// the stream read in one piece or a byte at a time gives the same events.
TEST_F(MsnSessionTest, ProfileBetweenTheAuthenticationAndTheListChangesNothing) {
    const std::string stream =
        "USR 4 OK me@example.com Me 1 0\r\n" +
        WithPayload("MSG Hotmail Hotmail ", "LoginTime: 1\r\n\r\n" + kCommandsInAPayload) +
        kSyn.substr(0, kSyn.size() - 2) + " 0 0\r\nNLN AWY carol@x.test Carol 0\r\n";
    std::vector<std::vector<ImEvent>> seen;
    std::vector<std::string> sent;
    for (const bool by_byte : {false, true}) {
        SCOPED_TRACE(by_byte ? "a byte at a time" : "in one piece");
        auto net = std::make_unique<FakeNetwork>();
        network = net.get();
        host.events.clear();
        session = std::make_unique<MsnSession>(host, account, std::move(net));
        Dispatched();
        Challenged();
        network->passport->listener.OnPassportTicket("t=1&p=2");
        Notification().TakeSent();
        if (by_byte)
            for (const char byte : stream) Notification().Receive(std::string(1, byte));
        else
            Notification().Receive(stream);
        EXPECT_EQ(session->Notification().Phase(), MsnNotificationPhase::kReady);
        EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
        seen.push_back(host.Codes());
        sent.push_back(Notification().TakeSent());
    }
    EXPECT_EQ(seen[0], (std::vector<ImEvent>{ImEvent::SignedIn, ImEvent::ContactStatus}));
    EXPECT_EQ(sent[0], kSyn + "CHG 6 NLN 268435492\r\n" + UuxLine(7, ""));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(sent[1], sent[0]);
}

TEST_F(MsnSessionTest, SignedInElsewhereEndsWithoutReconnect) {
    SignedIn();
    Notification().Receive("OUT OTH\r\n");
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);
    Notification().PeerClosed();
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectFailed);
    EXPECT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::ServiceOffline});
    Notification().PeerClosed();  // a second report changes nothing
    EXPECT_EQ(host.events.size(), 1u);
}

TEST_F(MsnSessionTest, PlainLossAsksForAReconnect) {
    SignedIn();
    Notification().Receive("OUT SSD\r\n");
    Notification().PeerClosed();
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
    EXPECT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::ServiceOffline});
}

TEST_F(MsnSessionTest, ServerError911AsksForAReconnect) {
    SignedIn();
    // The error line sets the status by itself, without waiting for the server to close the link.
    Notification().Receive("911 4\r\n");
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
}

TEST_F(MsnSessionTest, PassportOutcomes) {
    Dispatched();
    Challenged();
    Notification().TakeSent();
    network->passport->listener.OnPassportLost("no answer", ConnectionFault());
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
    EXPECT_FALSE(Notification().closed);
}

TEST_F(MsnSessionTest, PassportRefusalClosesAndReportsTheRefusedLogin) {
    Dispatched();
    Challenged();
    // A refusal is final for this login: the link is closed at once and the status tells the host
    // not to treat it as a lost connection.
    network->passport->listener.OnPassportRefused();
    EXPECT_TRUE(Notification().closed);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectLoginRefused);
    session->KeepAlive();
    Notification().TakeSent();
    EXPECT_EQ(Notification().TakeSent(), "");
}

}  // namespace
}  // namespace quillo::msn::testing
