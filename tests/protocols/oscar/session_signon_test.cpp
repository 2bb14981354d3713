/*
 * Plays the server's side of a sign-on over scripted links and checks what the session sends,
 * raises and reports. The dialogue runs from the authorisation server's hello to a login reply,
 * with a key exchange before it for AOL, then on a second link through hello, families, versions
 * and rates to the contact list, after which client-ready goes out. A link must be opened before
 * it receives, and links.last() means the main server only once the login reply has been read.
 * Further tests stop the dialogue at each step, refuse the login, break the connection or destroy
 * the session.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/crypto/md5.h"
#include "core/session/event_codes.h"
#include "oscar_test_support.h"
#include "protocols/oscar/login_secrets.h"
#include "protocols/oscar/sign_on_step.h"

namespace quillo::oscar::test {
namespace {

using OscarSignOn = SessionFixture;

TEST_F(OscarSignOn, IcqLoginFrameCarriesTheRoastedPasswordAndIdentity) {
    Start(kIcq, "123456", "secret");
    ScriptedLink& auth = links.last();
    EXPECT_EQ(auth.host, "login.example");
    EXPECT_EQ(auth.port, 5190);
    auth.Open();
    auth.Receive(Hello());
    const auto frames = auth.TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].channel, 1);
    // The login frame opens with the four-byte protocol version; the TLVs follow directly, with no
    // SNAC header, since this is a channel 1 frame.
    EXPECT_EQ(frames[0].body.substr(0, 4), U32(1));
    // The whole string is compared, so the order of the TLVs counts as well as their values.
    const std::string expected =
        Tlv(0x01, "123456") + Tlv(0x02, RoastIcqPassword("secret")) + Tlv(0x03, "ICQBasic") +
        Tlv(0x16, U16(0x010A)) + Tlv(0x17, U16(20)) + Tlv(0x18, U16(17)) + Tlv(0x19, U16(0)) +
        Tlv(0x1A, U16(1719)) + Tlv(0x14, U32(0)) + Tlv(0x0F, "en") + Tlv(0x0E, "us");
    EXPECT_EQ(frames[0].body.substr(4), expected);
}

TEST_F(OscarSignOn, AolLoginAnswersTheKeyWithTheMd5Digest) {
    Start(kAol, "Some Name", "password1");
    ScriptedLink& auth = links.last();
    auth.Open();
    auth.Receive(Hello());
    auto frames = auth.TakeFrames();
    // Unlike ICQ, the AOL hello is answered by a bare version frame, and the name goes out
    // separately in a request for the key. The password is not used until that key arrives.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].body, U32(1));
    EXPECT_TRUE(frames[1].Is(0x17, 0x06));
    // Offset 10 skips the SNAC header: family, subtype and flags at two bytes each, then a
    // four-byte request id. The other body checks use the same offset.
    EXPECT_EQ(frames[1].body.substr(10), Tlv(0x01, "Some Name") + Tlv(0x4B, "") + Tlv(0x5A, ""));

    // The key is preceded by its 16-bit length, here 6 for KEYXYZ.
    auth.Receive(Snac(0x17, 0x07, U16(6) + "KEYXYZ"));
    frames = auth.TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x17, 0x02));
    EXPECT_EQ(frames[0].request_id(), 1u);  // the message counter
    const Md5Digest digest = AolLoginDigest("KEYXYZ", "password1");
    EXPECT_EQ(FindTlv(frames[0].body, 10, 0x25), std::string(digest.begin(), digest.end()));
    EXPECT_EQ(FindTlv(frames[0].body, 10, 0x03), "AOL Instant Messenger, version 5.9.6089/WIN32");
    EXPECT_EQ(FindTlv(frames[0].body, 10, 0x14), U32(229));
    EXPECT_EQ(FindTlv(frames[0].body, 10, 0x4A), U8(1));
    EXPECT_TRUE(frames[0].body.ends_with(Tlv(0x0E, "us") + Tlv(0x4A, U8(1))));
}

TEST_F(OscarSignOn, RedirectSignsOffAndConnectsToTheMainServer) {
    Start(kIcq, "123456", "secret");
    // This reference is still used after the redirect has added a second link, so the container
    // must not move its links when it grows.
    ScriptedLink& auth = links.last();
    auth.Open();
    auth.Receive(Hello());
    for (int i = 0; i < 300; ++i) session->KeepAlive();  // not ready: nothing sent
    auth.TakeFrames();
    auth.Receive(LoginReplyFrame("main.example:5191"));
    const auto frames = auth.TakeFrames();
    // The sign-off, an empty channel 4 frame, is sent on the old link before that link is
    // disconnected.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].channel, 4);
    EXPECT_TRUE(frames[0].body.empty());
    EXPECT_EQ(auth.disconnects, 1);
    ASSERT_EQ(links.links.size(), 2u);
    ScriptedLink& main = links.last();
    EXPECT_EQ(main.host, "main.example");
    EXPECT_EQ(main.port, 5191);
    EXPECT_EQ(main.connects, 1);
    EXPECT_TRUE(session->reader()->redirect_done());

    // The old connection's late reports do not reach the session.
    auth.listener->OnClosed(kClosedByPeer);
    EXPECT_TRUE(host.Events(ImEvent::ServiceOffline).empty());
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);
}

TEST_F(OscarSignOn, MainHelloSendsTheCookieWithSequenceZeroButIsNoSignInYet) {
    Start(kIcq, "123456", "secret");
    ScriptedLink& auth = links.last();
    auth.Open();
    auth.Receive(Hello());
    auth.Receive(LoginReplyFrame());
    // Makes the zero checked below meaningful: the counter had moved on during the authorisation,
    // so it must have been reset for the new connection.
    EXPECT_GT(session->writer().frame_sequence(), 0);
    ScriptedLink& main = links.last();
    main.Open();
    main.Receive(Hello());
    EXPECT_TRUE(host.Events(ImEvent::SignedIn).empty());
    EXPECT_FALSE(session->ReadyToSend());
    const auto frames = main.TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].sequence, 0);
    // The cookie taken from the login reply is handed on unchanged after the version, in the same
    // channel 1 frame.
    EXPECT_EQ(frames[0].body, U32(1) + Tlv(0x06, std::string(256, 'C')));
}

TEST_F(OscarSignOn, MainServerSequenceUpToReadyAndTheFinalRequests) {
    Start(kIcq, "123456", "secret");
    links.last().Open();
    links.last().Receive(Hello());
    links.last().Receive(LoginReplyFrame());
    ScriptedLink& main = links.last();
    main.Open();
    main.Receive(Hello());
    main.TakeFrames();

    main.Receive(Snac(0x01, 0x03));
    auto frames = main.TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x01, 0x17));
    // Seven pairs of family and version. The families packet above has no body, so these are the
    // client's own values and not an echo of the server's.
    EXPECT_EQ(frames[0].body.substr(10), U16(1) + U16(3) + U16(0x13) + U16(4) + U16(2) + U16(1) +
                                             U16(3) + U16(1) + U16(0x15) + U16(1) + U16(4) +
                                             U16(1) + U16(9) + U16(1));
    // No versions reply is played here, so the message of the day is what leads to the rate
    // request. When the versions reply comes first, it takes over that role and the message of the
    // day asks for nothing.
    main.Receive(Snac(0x01, 0x13));
    main.Receive(Snac(0x01, 0x02));
    frames = main.TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].Is(0x01, 0x06));
    EXPECT_TRUE(frames[1].Is(0x01, 0x20));
    // The server's packet carried no data, so the answer holds the digest of empty input, preceded
    // by its length of 16.
    const Md5Digest empty = Md5Raw(std::string_view());
    EXPECT_EQ(frames[1].body.substr(10), U16(16) + std::string(empty.begin(), empty.end()));

    EXPECT_FALSE(session->reader()->ready());
    main.Receive(Snac(0x01, 0x07));
    EXPECT_TRUE(session->reader()->ready());
    frames = main.TakeFrames();
    // Sent in this order as soon as the rates arrive. The reader is ready from then on, although
    // the sign-on still waits for the list that the fourth frame asks for.
    const std::pair<int, int> completion[] = {{1, 8}, {1, 0x0E}, {0x13, 2}, {0x13, 5},
                                              {2, 2}, {3, 2},    {4, 4},    {9, 2}};
    ASSERT_EQ(frames.size(), std::size(completion));
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(frames[i].Is(completion[i].first, completion[i].second)) << i;
    EXPECT_EQ(frames[3].body.substr(10), Bytes({0x3D, 0xFC, 0x53, 0x81, 0x00, 0x88}));

    // A list packet ending in zeros is not the last one.
    main.Receive(Snac(0x13, 0x06, Bytes({0}) + U16(1) + std::string(20, 'x') + U32(0)));
    EXPECT_TRUE(main.TakeFrames().empty());
    // The time stamp is not zero, but its last three bytes are. Only a test of all 32 bits sees
    // the end of the list here; looking at the final byte alone would leave the sign-on waiting.
    main.Receive(Snac(0x13, 0x06, Bytes({0}) + U16(0) + U32(0x4A000000)));
    EXPECT_TRUE(session->reader()->list_complete());
    frames = main.TakeFrames();
    // Client-ready, (1,2), is the eighth of eleven frames: the three (4,2) frames, the status and
    // the list update go before it, and three further requests follow it.
    const std::pair<int, int> final_sequence[] = {{2, 4},    {4, 2},    {4, 2},    {4, 2},
                                                  {1, 0x1E}, {0x13, 9}, {1, 0x11}, {1, 2},
                                                  {0x13, 7}, {0x15, 2}, {1, 0x11}};
    ASSERT_EQ(frames.size(), std::size(final_sequence));
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(frames[i].Is(final_sequence[i].first, final_sequence[i].second)) << i;
    // The inner length of 8 covers what comes after it: four bytes of account number, two for the
    // 60 and two for the sequence. That last value equals the frame's own sequence number, so it
    // has to be known before the body is built.
    EXPECT_EQ(frames[9].body.substr(10),
              Tlv(1, U16Le(8) + U32Le(123456) + U16Le(60) + U16(frames[9].sequence)));
    EXPECT_EQ(session->last_status(), 1);
    EXPECT_TRUE(session->ReadyToSend());
}

// Many servers send no message of the day: the rates are asked for on the versions reply, and a
// message of the day that comes later asks for nothing.
TEST_F(OscarSignOn, VersionsReplyAsksForTheRatesWithoutAMessageOfTheDay) {
    Start(kAol, "nm", "pw");
    links.last().Open();
    links.last().Receive(Hello());
    links.last().Receive(Snac(0x17, 0x07, U16(1) + "K"));
    links.last().Receive(LoginReplyFrame());
    ScriptedLink& main = links.last();
    main.Open();
    // Two frames in one read: the session must go on to the second after handling the first.
    main.Receive(Hello() + Snac(0x01, 0x03));
    main.TakeFrames();
    EXPECT_EQ(session->reader()->awaiting(), SignOnStep::kVersions);
    main.Receive(Snac(0x01, 0x18, U16(1) + U16(3)));
    auto frames = main.TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x01, 0x06));
    main.Receive(Snac(0x01, 0x13, U16(4)));
    EXPECT_TRUE(main.TakeFrames().empty());
    EXPECT_EQ(session->reader()->awaiting(), SignOnStep::kRates);
}

// Event SignedIn comes with client-ready, not earlier: whatever the user does on it can be sent.
TEST_F(OscarSignOn, SignedInComesRightAfterClientReady) {
    std::vector<std::vector<SentFrame>> sent_at_sign_in;
    host.on_event = [&](const Record& r) {
        // The snapshot is taken inside the handler, so its last frame is the one sent just before
        // the event was raised. Frames sent after client-ready are not in it yet.
        if (r.code == ImEvent::SignedIn) sent_at_sign_in.push_back(links.last().Frames());
    };
    SignOn(kIcq, "123456", "secret", /*complete_list=*/false);
    EXPECT_TRUE(sent_at_sign_in.empty());
    EXPECT_FALSE(session->ReadyToSend());
    links.last().Receive(Snac(0x13, 0x06, Bytes({0}) + U16(0) + U32(1)));
    ASSERT_EQ(sent_at_sign_in.size(), 1u);
    ASSERT_FALSE(sent_at_sign_in[0].empty());
    EXPECT_TRUE(sent_at_sign_in[0].back().Is(0x01, 0x02));
    EXPECT_TRUE(session->ReadyToSend());
    EXPECT_EQ(host.disconnection_notes, 0);
}

// A server may answer the list query with "not modified" (a list that was never changed) and send
// no list at all: that ends the list as well.
TEST_F(OscarSignOn, ListNotModifiedFinishesTheSignOn) {
    SignOn(kAol, "nm", "pw", /*complete_list=*/false);
    // The time stamp repeats the one the client's list query carries, 3D FC 53 81.
    links.last().Receive(Snac(0x13, 0x0F, U32(0x3DFC5381) + U16(0)));
    EXPECT_TRUE(session->reader()->list_complete());
    EXPECT_EQ(host.Events(ImEvent::SignedIn).size(), 1u);
    bool client_ready = false;
    // Client-ready is not the last frame of the closing sequence, so the whole batch is searched.
    for (const SentFrame& f : links.last().TakeFrames()) client_ready |= f.Is(0x01, 0x02);
    EXPECT_TRUE(client_ready);
}

// A server whose families leave out the server-side list sends none: the sign-on ends with the
// rates.
TEST_F(OscarSignOn, AServerWithoutAListFamilyFinishesWithTheRates) {
    Start(kIcq, "123456", "secret");
    links.last().Open();
    links.last().Receive(Hello());
    links.last().Receive(LoginReplyFrame());
    ScriptedLink& main = links.last();
    main.Open();
    // The families are 1, 2, 3 and 4, without 0x13, so no list packet is awaited. An empty
    // families packet, as the other tests send, does not have this effect: there the list is still
    // asked for.
    main.Receive(Hello() + Snac(0x01, 0x03, U16(1) + U16(2) + U16(3) + U16(4)) + Snac(0x01, 0x18) +
                 Snac(0x01, 0x07));
    EXPECT_TRUE(session->reader()->list_complete());
    EXPECT_EQ(host.Events(ImEvent::SignedIn).size(), 1u);
    EXPECT_TRUE(session->ReadyToSend());
    bool client_ready = false;
    for (const SentFrame& f : main.TakeFrames()) client_ready |= f.Is(0x01, 0x02);
    EXPECT_TRUE(client_ready);
}

// A server that marks every list packet but the last with "more follow" ends its list with the
// first unmarked packet, whatever its time stamp.
TEST_F(OscarSignOn, AListMarkedAsContinuedEndsWithItsFirstUnmarkedPacket) {
    SignOn(kIcq, "123456", "secret", /*complete_list=*/false);
    // The time stamp is zero, which alone does not end a list, as the main server test shows. The
    // third packet below has the same content and ends it only because marked packets came before,
    // so the reader has to remember having seen the flag.
    const std::string items = Bytes({0}) + U16(1) + std::string(20, 'x') + U32(0);
    links.last().Receive(Flap(2, SnacBody(0x13, 0x06, items, 0, 0x0001)));
    EXPECT_FALSE(session->reader()->list_complete());
    links.last().Receive(Flap(2, SnacBody(0x13, 0x06, items, 0, 0x0001)));
    EXPECT_FALSE(session->reader()->list_complete());
    links.last().Receive(Flap(2, SnacBody(0x13, 0x06, items)));
    EXPECT_TRUE(session->reader()->list_complete());
    EXPECT_EQ(host.Events(ImEvent::SignedIn).size(), 1u);
}

// One row for each point at which the server can fall silent. The same step count means different
// points for the two services, because AOL has the key as an extra step: three steps reach the
// login reply for AOL, but the main server's hello for ICQ.
struct StuckCase {
    const char* name;
    int32_t service;
    int steps;  // server packets given before the server falls silent
    SignOnStep stuck_at;
    // The part of the event's text between "no " and " from the server".
    const char* named;
};

class SignOnDeadline : public SessionFixture, public ::testing::WithParamInterface<StuckCase> {
  protected:
    void RunFor(int64_t ms) {
        // Time moves first and the tick follows, so the timers see the new time. A span that is
        // not a multiple of the period is rounded up to the next one.
        for (int64_t t = 0; t < ms; t += platform::Timers::kSystemPeriodMs) {
            clock.Advance(platform::Timers::kSystemPeriodMs);
            loop.timers().Tick();
        }
    }
    // Plays the server's side of the sign-on up to the given number of steps.
    void PlayServer(int32_t service, int steps) {
        Start(service, "123456", "secret");
        int done = 0;
        // Runs the packet only while fewer than the wanted number have been given. Later calls
        // still count but do nothing, so the script below can be written out in full.
        const auto step = [&](const std::function<void()>& f) {
            if (done++ < steps) f();
        };
        // Opening the first link is not counted: with zero steps the connection stands and the
        // server says nothing.
        links.last().Open();
        step([&] { links.last().Receive(Hello()); });
        if (service == kAol) step([&] { links.last().Receive(Snac(0x17, 0x07, U16(1) + "K")); });
        step([&] { links.last().Receive(LoginReplyFrame()); });
        // Opening the main link and its hello are one step, so the case without a main hello also
        // covers a connection that never opens.
        step([&] {
            links.last().Open();
            links.last().Receive(Hello());
        });
        step([&] { links.last().Receive(Snac(0x01, 0x03)); });
        step([&] { links.last().Receive(Snac(0x01, 0x18)); });
        step([&] { links.last().Receive(Snac(0x01, 0x07)); });
        step([&] { links.last().Receive(Snac(0x13, 0x06, Bytes({0}) + U16(0) + U32(1))); });
    }
};

INSTANTIATE_TEST_SUITE_P(
    Steps, SignOnDeadline,
    ::testing::Values(
        StuckCase{"NoHello", kIcq, 0, SignOnStep::kAuthHello, "authorisation server hello"},
        StuckCase{"NoIcqLoginReply", kIcq, 1, SignOnStep::kLoginReply, "login reply"},
        StuckCase{"NoAolKey", kAol, 1, SignOnStep::kLoginKey, "login key (0x17,0x07)"},
        StuckCase{"NoMainHello", kAol, 3, SignOnStep::kMainHello, "main server hello"},
        StuckCase{"NoFamilies", kIcq, 3, SignOnStep::kFamilies, "service families (0x01,0x03)"},
        StuckCase{"NoVersions", kIcq, 4, SignOnStep::kVersions, "family versions (0x01,0x18)"},
        StuckCase{"NoRates", kAol, 6, SignOnStep::kRates, "rate information (0x01,0x07)"},
        StuckCase{"NoList", kIcq, 6, SignOnStep::kContactList,
                  "server-side contact list (0x13,0x06)"}),
    [](const auto& info) { return info.param.name; });

TEST_P(SignOnDeadline, AStepThatNeverComesIsALostConnectionNamingIt) {
    const StuckCase& c = GetParam();
    // Five seconds, set before the session starts. The checks at 4.5 and 5.5 seconds leave room on
    // both sides for the timer's period; PlayServer itself does not move the clock.
    settings.SetInt(OscarSession::kSignOnDeadlineKey, 5);
    PlayServer(c.service, c.steps);
    EXPECT_EQ(session->reader()->awaiting(), c.stuck_at);
    RunFor(4500);
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);
    RunFor(1000);
    const auto missing = host.Events(ImEvent::SignOnStepMissing);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].text, std::string("OSCAR sign-on: no ") + c.named + " from the server");
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
    EXPECT_EQ(host.Events(ImEvent::ServiceOffline).size(), 1u);
    EXPECT_EQ(links.last().disconnects, 1);
    // What the server sends late is no longer read.
    links.last().Receive(Snac(0x13, 0x06, Bytes({0}) + U16(0) + U32(1)));
    EXPECT_TRUE(host.Events(ImEvent::SignedIn).empty());
}

TEST_F(SignOnDeadline, ACompleteSignOnIsNeverCutAndTheDefaultIsAMinute) {
    // Seven steps are the complete ICQ dialogue: hello, login reply, main hello, families,
    // versions, rates and list.
    PlayServer(kIcq, 7);
    ASSERT_TRUE(session->ReadyToSend());
    RunFor(5 * 60 * 1000);
    EXPECT_TRUE(host.Events(ImEvent::SignOnStepMissing).empty());
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);

    // Started afresh and left without rates. No deadline is set, so the default applies: still
    // waiting after 59 seconds, lost by 61.
    PlayServer(kIcq, 5);
    RunFor(59 * 1000);
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);
    RunFor(2000);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
}

TEST_F(OscarSignOn, KeepAliveOnlyOnceReadyWithTheWholeList) {
    SignOn(kIcq, "123456", "secret", false);
    session->KeepAlive();
    EXPECT_TRUE(links.last().TakeFrames().empty());
    links.last().Receive(Snac(0x13, 0x06, Bytes({0}) + U16(0) + U32(1)));
    links.last().TakeFrames();
    session->KeepAlive();
    const auto frames = links.last().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].channel, 5);
    EXPECT_TRUE(frames[0].body.empty());
}

// A server that announces a frame and never sends all of it would hold the session for ever.
TEST_F(OscarSignOn, FrameLeftUnfinishedOverAWholeKeepAlivePeriodEndsTheConnection) {
    SignOn(kIcq, "123456", "secret");
    host.events.clear();
    const std::string frame = Snac(0x13, 0x06, Bytes({0}) + U16(0) + U32(1));
    // The header announces two bytes more than arrive, so the reader keeps the frame as
    // incomplete.
    links.last().Receive(frame.substr(0, frame.size() - 2));
    session->KeepAlive();  // the frame may still be on its way
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);
    session->KeepAlive();
    // The reason comes first and the offline event second; a host that shows events in order
    // relies on this.
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0].code, ImEvent::MalformedStream);
    EXPECT_EQ(host.events[0].text,
              "ICQ server: a frame left unfinished for a whole keep-alive period");
    EXPECT_EQ(host.events[1].code, ImEvent::ServiceOffline);
    EXPECT_EQ(links.last().disconnects, 1);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
}

TEST_F(OscarSignOn, ChannelFourAfterSignOnFailsTheSession) {
    SignOn(kIcq, "123456", "secret");
    links.last().Receive(Flap(4, Tlv(0x09, U16(1))));
    EXPECT_EQ(session->GetDisconnectionStatus(), 4);
    EXPECT_EQ(host.disconnection_notes, 1);
}

TEST_F(OscarSignOn, IgnoredFramesChangeNothing) {
    SignOn(kIcq, "123456", "secret");
    const size_t events = host.events.size();
    // In turn: an empty keep-alive, a channel 2 body too short for a SNAC header, an unknown
    // channel, an unknown family, and three bytes that do not fill a frame header. The last must
    // stay at the end, or the bytes after it would be read as part of that header.
    links.last().Receive(Flap(5, "") + Flap(2, "\x01\x02") + Flap(9, "xyz") +
                         Snac(0x99, 0x01, "abc") + Bytes({0, 0, 0x13}));
    EXPECT_TRUE(links.last().TakeFrames().empty());
    EXPECT_EQ(host.events.size(), events);
    EXPECT_EQ(session->GetDisconnectionStatus(), 0);
}

// The TLVs are the same kind of content for both services; the test wraps them in a channel 4
// frame for ICQ and in SNAC (0x17,0x03) for AOL.
struct RefusalCase {
    const char* name;
    int32_t service;
    const char* password;
    std::string tlvs;
    int32_t status;
    bool relog;
};

class LoginRefusal : public SessionFixture, public ::testing::WithParamInterface<RefusalCase> {};

// The AOL rows mark the limit of eight password characters: with 8 the refusal is final, with 10 a
// second login is due and the status stays 0. ICQ gets no second try, even with 12 characters. The
// last two rows have no error code: one lacks the cookie, the other has an address without a port.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginRefusal,
    ::testing::Values(
        RefusalCase{"IcqNoAddress", kIcq, "longpassword", Tlv(1, "123") + Tlv(8, U16(5)), 3, false},
        RefusalCase{"IcqNoLogin", kIcq, "pw", Tlv(8, U16(5)), 3, false},
        RefusalCase{"AolShortPassword", kAol, "12345678",
                    Tlv(1, "nm") + Tlv(8, U16(5)) + Tlv(5, "h:1"), 3, false},
        RefusalCase{"AolLongPassword", kAol, "1234567890",
                    Tlv(1, "nm") + Tlv(8, U16(5)) + Tlv(5, "h:1"), 0, true},
        RefusalCase{"NoCookie", kAol, "pw", Tlv(1, "nm") + Tlv(5, "h:1") + Tlv(7, ""), 3, false},
        RefusalCase{"AddressWithoutColon", kIcq, "pw", Tlv(1, "1") + Tlv(5, "host") + Tlv(6, "c"),
                    4, false}),
    [](const auto& info) { return info.param.name; });

TEST_P(LoginRefusal, EndsWithItsStatusAndSurvivesTheClose) {
    const RefusalCase& c = GetParam();
    Start(c.service, "nm", StrView8::FromCString(c.password));
    ScriptedLink& auth = links.last();
    auth.Open();
    auth.Receive(Hello());
    if (c.service == kAol) auth.Receive(Snac(0x17, 0x07, U16(1) + "K"));
    auth.Receive(c.service == kIcq ? Flap(4, c.tlvs) : Snac(0x17, 0x03, c.tlvs));
    EXPECT_EQ(session->GetDisconnectionStatus(), c.status);
    EXPECT_EQ(session->RelogPending(), c.relog);
    EXPECT_EQ(links.links.size(), 1u);
    // The service closes the connection after a refusal: that is not turned into a loss, and a
    // relogin that is due stays due.
    auth.listener->OnClosed(kClosedByPeer);
    EXPECT_EQ(session->GetDisconnectionStatus(), c.status);
    EXPECT_EQ(session->RelogPending(), c.relog);
    // While a relogin is due the host is not told that the service went offline.
    EXPECT_EQ(host.Events(ImEvent::ServiceOffline).size(), c.relog ? 0u : 1u);
}

TEST_F(OscarSignOn, AolRelogsInWithTheFirstEightPasswordCharacters) {
    Start(kAol, "nm", "1234567890");
    links.last().Open();
    links.last().Receive(Hello());
    links.last().Receive(Snac(0x17, 0x07, U16(1) + "K"));
    links.last().Receive(Snac(0x17, 0x03, Tlv(1, "nm") + Tlv(8, U16(5))));
    ASSERT_TRUE(session->RelogPending());
    // The refusal only marks the relogin as due; the next keep-alive carries it out.
    session->KeepAlive();
    EXPECT_FALSE(session->RelogPending());
    // The shortened password is written back to the account, so the change outlasts this login.
    EXPECT_EQ(account.password.Sv(), "12345678");
    ASSERT_EQ(links.links.size(), 1u + 1u);
    ScriptedLink& again = links.last();
    EXPECT_EQ(again.host, "login.example");
    again.Open();
    again.Receive(Hello());
    again.Receive(Snac(0x17, 0x07, U16(1) + "K"));
    const auto frames = again.TakeFrames();
    // Version, key request and login, so the digest is in the third frame.
    ASSERT_EQ(frames.size(), 3u);
    const Md5Digest digest = AolLoginDigest("K", "12345678");
    EXPECT_EQ(FindTlv(frames[2].body, 10, 0x25), std::string(digest.begin(), digest.end()));
}

TEST_F(OscarSignOn, LostConnectionRaisesOfflineAndAsksForAReconnect) {
    SignOn(kIcq, "123456", "secret");
    links.last().listener->OnClosed(kClosedOnError);
    EXPECT_EQ(host.Events(ImEvent::ServiceOffline).size(), 1u);
    EXPECT_EQ(session->GetDisconnectionStatus(), 1);
    // A second report of the same loss must neither change the status nor notify the host again.
    links.last().listener->OnClosed(kClosedOnError);
    EXPECT_EQ(session->GetDisconnectionStatus(), 1);
    EXPECT_EQ(host.disconnection_notes, 1);
}

TEST_F(OscarSignOn, DestructionSignsOffAConnectedSession) {
    SignOn(kIcq, "123456", "secret");
    session.reset();
    // Read from the transcript, as the session has been destroyed by now. The single frame is the
    // sign-off, the sign-on's own frames having been taken before.
    const auto frames = SplitFrames(links.transcripts.back());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].channel, 4);
    EXPECT_TRUE(frames[0].body.empty());
}

TEST_F(OscarSignOn, DestructionOfAnUnconnectedSessionSendsNothing) {
    // The link is never opened, so there is no connection to sign off from.
    Start(kIcq, "123456", "secret");
    session.reset();
    EXPECT_TRUE(links.transcripts.back().empty());
}

}  // namespace
}  // namespace quillo::oscar::test
