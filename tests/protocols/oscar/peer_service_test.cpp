// Two sessions signing in to the scripted OSCAR service and talking through it.
#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "oscar_test_support.h"
#include "peer_loopback.h"
#include "protocols/oscar/capabilities.h"

namespace quillo::oscar::test {
namespace {

constexpr int32_t kMainPort = 5191;

// One party of a conversation. The session is declared last and so destroyed first, before the
// host, settings and account it was given.
struct Side {
    RecordingHost host;
    MapSettings settings;
    AccountRecord account;
    std::unique_ptr<OscarSession> session;
};

// Runs real sessions against the scripted service on a manual clock. Member order matters: the
// loopback needs the peer and the loop, and the two sides come last so that their sessions, and
// with them the links, go before the loopback whose map the links edit.
class OscarService : public ::testing::Test {
protected:
    OscarService() : loop(clock), loopback(peer, loop, kMainPort) {
        // The loopback recognises the main server by this same port, so both must use the
        // constant.
        peer.SetMainAddress("127.0.0.1:" + std::to_string(kMainPort));
    }

    void Start(Side& side, int32_t service, StrView8 login, StrView8 password) {
        // Port 5190 differs from kMainPort, which makes the first connection count as one to the
        // login server.
        side.account = AccountRecord(service, "127.0.0.1", 5190, login, password, 1, 10);
        side.session = std::make_unique<OscarSession>(side.host, side.account, side.settings, loopback.Factory(), loop);
        side.session->Connect();
    }
    bool RunUntil(const std::function<bool()>& done) { return loop.RunUntil(done, 5000); }
    // The reader may still be null here, so it is tested before the list is asked about.
    bool SignedIn(Side& side) { return side.session->reader() != nullptr && side.session->reader()->list_complete(); }

    static MessageRecord Message(int32_t service, StrView8 to, StrView8 text) {
        ContactRecord contact(service);
        contact.id.Assign(to);
        MessageRecord m(contact);
        m.SetText(text);
        return m;
    }
    // Gives the side's own host a contact that is online and has both flags, the conditions under
    // which an ICQ session sends on channel 2 instead of channel 1.
    static void KnowsUtf8Client(Side& side, StrView8 id) {
        ContactRecord c(side.account.protocol);
        c.id.Assign(id);
        c.flags = kFlagServerRelay | kFlagUtf8;
        c.status = kStatusOnline;
        side.host.contacts.Add(c);
    }

    platform::ManualClock clock;
    platform::MainLoop loop;
    peers::OscarPeer peer;
    PeerLoopback loopback;
    Side a;
    Side b;
};

TEST_F(OscarService, IcqClientsExchangeMessagesInTheCodePageAndInUtf8) {
    peer.AddAccount("111111", "alpha-pw", true);
    peer.AddAccount("222222", "beta-pw", true);
    Start(a, kIcq, "111111", "alpha-pw");
    Start(b, kIcq, "222222", "beta-pw");
    ASSERT_TRUE(RunUntil([&] { return peer.SignedIn("111111") && peer.SignedIn("222222"); }));
    EXPECT_EQ(a.host.Events(kEventSignedIn).size(), 1u);
    // Each ICQ session sends one delete request after its offline messages, hence two.
    EXPECT_TRUE(RunUntil([&] { return peer.offline_deletes() == 2; }));

    // Code page: 'é' travels as one byte of code page 1252.
    a.session->SendMessage(Message(kIcq, "222222", "caf\xC3\xA9"));
    ASSERT_TRUE(RunUntil([&] { return !b.host.Events(kEventMessage).empty(); }));
    EXPECT_EQ(b.host.Events(kEventMessage)[0].id, "111111");
    EXPECT_EQ(b.host.Events(kEventMessage)[0].text, "caf\xC3\xA9");
    ASSERT_EQ(peer.relayed().size(), 1u);
    EXPECT_EQ(peer.relayed()[0].channel, 1);
    // The peer sees the single byte E9, while both hosts deal in the UTF-8 pair C3 A9.
    EXPECT_EQ(peer.relayed()[0].text, "caf\xE9");

    // UTF-8 both ways once each side knows the other's client can take it.
    KnowsUtf8Client(a, "222222");
    KnowsUtf8Client(b, "111111");
    b.session->SendMessage(Message(kIcq, "111111", "\xD0\x9F\xD1\x80\xD0\xB8"));  // Cyrillic, not in 1252
    ASSERT_TRUE(RunUntil([&] { return !a.host.Events(kEventMessage).empty(); }));
    EXPECT_EQ(a.host.Events(kEventMessage)[0].text, "\xD0\x9F\xD1\x80\xD0\xB8");
    // Code page 1252 does have a euro sign, so it is the contact's flags, not the text, that put
    // this message on channel 2.
    a.session->SendMessage(Message(kIcq, "222222", "\xE2\x82\xAC 5"));
    ASSERT_TRUE(RunUntil([&] { return b.host.Events(kEventMessage).size() == 2; }));
    EXPECT_EQ(b.host.Events(kEventMessage)[1].text, "\xE2\x82\xAC 5");
    EXPECT_EQ(peer.relayed().back().channel, 2);
    // One for each of the two channel 2 messages; the first, plain message gets none.
    ASSERT_TRUE(RunUntil([&] { return peer.acknowledgements() == 2; }));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(peer.failures().empty()) << peer.failures().front();
}

TEST_F(OscarService, OfflineMissedAndSystemMessagesAfterSignOn) {
    peer.AddAccount("111111", "alpha-pw", true);
    peer.QueueOfflineMessage("111111", 1234, "hello");
    peer.QueueMissedNotice("111111", "4321");
    peer.QueueSystemMessage("111111", "service notice");
    Start(a, kIcq, "111111", "alpha-pw");
    // Both conditions are needed, as the delete request and the missed notice do not depend on
    // each other.
    ASSERT_TRUE(RunUntil([&] { return peer.offline_deletes() == 1 && !a.host.Events(kEventMissedMessages).empty(); }));
    const auto messages = a.host.Events(kEventMessage);
    // One event, although two texts were queued: the system message is left out.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, "1234");
    EXPECT_EQ(messages[0].text, "Offline Msg: hello");
    EXPECT_EQ(a.host.Events(kEventMissedMessages)[0].id, "4321");
}

TEST_F(OscarService, AolClientsSignInWithTheMd5AnswerAndTalk) {
    peer.AddAccount("Alice Example", "alice-password", false);
    peer.AddAccount("bobexample", "bob-pw", false);
    Start(a, kAol, "Alice Example", "alice-password");
    Start(b, kAol, "bobexample", "bob-pw");
    ASSERT_TRUE(RunUntil([&] { return SignedIn(a) && SignedIn(b); }));
    // The recipient is written in lower case without the space, the form in which ids are
    // compared. The entities are decoded on arrival.
    b.session->SendMessage(Message(kAol, "aliceexample", "hi &lt;there&gt;"));
    ASSERT_TRUE(RunUntil([&] { return !a.host.Events(kEventMessage).empty(); }));
    EXPECT_EQ(a.host.Events(kEventMessage)[0].id, "bobexample");
    EXPECT_EQ(a.host.Events(kEventMessage)[0].text, "hi <there>");
}

TEST_F(OscarService, WrongPasswordsAreRefused) {
    peer.AddAccount("111111", "alpha-pw", true);
    peer.AddAccount("bobexample", "bob-pw", false);
    Start(a, kIcq, "111111", "wrong");
    // With at most eight characters there is no shortened password to retry, so the AOL side is
    // refused at once as well.
    Start(b, kAol, "bobexample", "wrong");
    ASSERT_TRUE(RunUntil([&] { return a.session->GetDisconnectionStatus() != 0 && b.session->GetDisconnectionStatus() != 0; }));
    EXPECT_EQ(a.session->GetDisconnectionStatus(), 3);
    EXPECT_EQ(b.session->GetDisconnectionStatus(), 3);
}

}  // namespace
}  // namespace quillo::oscar::test
