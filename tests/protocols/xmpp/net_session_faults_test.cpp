// The session over real loopback connections when things go wrong, and when it signs off: the
// connection's fault reaches the session for the manager to act on, a dropped handshake stays a
// lost connection, a sign-off says goodbye, and a delayed message keeps the time it was sent.
#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/test_certificate_authority.h"
#include "tests/peers/xmpp_peer.h"
#include "tests/protocols/xmpp/net_session_fixture.h"

namespace quillo::xmpp {
namespace {

using peers::PeerConnection;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;
using peers::TlsIdentity;
using peers::XmppPeer;
using testing::kWaitMs;
using testing::NetSessionTest;

// Both STARTTLS tests have the scripted server offer this feature through OpenModernStream. The
// connection starts in the clear, and the fault under test can only arise once the client takes up
// the offer.
constexpr char kStartTlsFeature[] = "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>";

class NetSessionFaultTest : public NetSessionTest {
  protected:
    // The same shared authority that the base fixture's constructor calls up before any TLS client
    // runs, so the server's identities and the client's trust come from one source.
    static const TestCertificateAuthority& Authority() {
        return TestCertificateAuthority::Shared();
    }
    // Until the session has ended, then its fault.
    ConnectionFault EndedFault() {
        // Runs the loop until the status leaves kNotDisconnected or kWaitMs (5000) has passed.
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        // After a timeout the failure is recorded and the caller still gets whatever LastFault
        // holds.
        EXPECT_TRUE(loop_.RunUntil(
            [&] { return session_->GetDisconnectionStatus() != kNotDisconnected; }, kWaitMs));
        return session_->LastFault();
    }
};

// The identity goes to the server's constructor, so TLS begins with the connection and no STARTTLS
// step is scripted. Start sets the account's secure flag for kGoogleTalk, which makes the client
// expect just that.
TEST_F(NetSessionFaultTest, ACertificateFaultOfGoogleTalksDirectTlsIsNamed) {
    ScriptedServer server(Authority().Expired());
    server.Run([](ScriptedServer& s) {
        // The result is left unread on purpose: the client is meant to break off the handshake,
        // and the script has still gone as planned when it does.
        s.Accept();  // refused by the client
        return true;
    });
    Start(kGoogleTalk, "localhost", server.Port(), "me@gmail.com");
    const ConnectionFault fault = EndedFault();
    EXPECT_EQ(fault.kind, FaultKind::kCertificate);
    EXPECT_EQ(fault.reason, FaultReason::kExpired);
    EXPECT_EQ(fault.host.ToStd(), "localhost");
    EXPECT_TRUE(server.Finish());
}

struct StartTlsCase {
    const char* name;
    // A pointer to a member function, so that the case table can name an identity without an
    // authority object. The test applies it to the shared authority when it runs.
    const TlsIdentity& (TestCertificateAuthority::*identity)() const;
    FaultReason reason;
};

// The parameter comes in through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test next to the one NetSessionFaultTest already has.
class StartTlsCertificateTest : public NetSessionFaultTest,
                                public ::testing::WithParamInterface<StartTlsCase> {};

TEST_P(StartTlsCertificateTest, IsNamedAndLeftToTheManagerWithoutATextOfItsOwn) {
    // The parentheses around the member access are needed, since a call binds tighter than the .*
    // operator. The script uses the identity through a reference, so the test ends with Finish
    // before its locals go away.
    const TlsIdentity& identity = (Authority().*GetParam().identity)();
    ScriptedServer server;
    server.Serve([&identity](PeerConnection& c) {
        XmppPeer peer(c);
        if (!peer.OpenModernStream("example.com", kStartTlsFeature)) return false;
        peer.UpgradeToTls(identity);  // refused by the client
        return true;
    });
    Start(kJabber, "localhost", server.Port(), "me@example.com");
    const ConnectionFault fault = EndedFault();
    EXPECT_EQ(fault.kind, FaultKind::kCertificate);
    EXPECT_EQ(fault.reason, GetParam().reason);
    // The status is the same as for a lost connection. Only the fault's kind and reason tell the
    // manager that a certificate was to blame.
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectReconnect);
    // The streamed front() is evaluated only when the check fails, that is when there is an event
    // to show. With an empty list it is not reached.
    EXPECT_TRUE(host_.events.empty()) << host_.events.front();
    EXPECT_TRUE(server.Finish());
}

// The last argument turns each case's name into the suffix of its test name, such as SelfSigned.
// GoogleTest requires these to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Certificates, StartTlsCertificateTest,
    ::testing::Values(
        StartTlsCase{"SelfSigned", &TestCertificateAuthority::SelfSigned, FaultReason::kSelfSigned},
        StartTlsCase{"OtherHost", &TestCertificateAuthority::OtherHost, FaultReason::kOtherHost},
        StartTlsCase{"WeakKey", &TestCertificateAuthority::WeakKey, FaultReason::kWeakKey}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetSessionFaultTest, AServerThatDropsTheStartTlsHandshakeLeavesALostConnection) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        XmppPeer peer(c);
        if (!peer.OpenModernStream("example.com", kStartTlsFeature) ||
            !peer.Expect(peers::xmpp_client::StartTls()) ||
            !c.Send("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"))
            return false;
        // Waits for the client's first bytes after the proceed, so the close falls inside the TLS
        // handshake. Closing straight after the proceed could end the connection before the
        // handshake had begun, which is another case.
        std::string hello;
        if (!c.ReadSome(hello)) return false;
        c.Close();
        return true;
    });
    Start(kJabber, "localhost", server.Port(), "me@example.com");
    // No certificate was ever shown, so the fault must be a dropped handshake and not
    // kCertificate, although the status below is the same for both.
    EXPECT_EQ(EndedFault().kind, FaultKind::kTlsDropped);
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectReconnect);
    EXPECT_TRUE(host_.events.empty()) << host_.events.front();
    EXPECT_TRUE(server.Finish());
}

TEST_F(NetSessionFaultTest, SigningOffSaysUnavailableAndEndsTheStream) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        XmppPeer peer(c);
        return peer.SignIn("example.com", "me", "secret", "<item jid='bo@example.com'/>") &&
               peer.Expect("<presence><show>away</show><priority>5</priority></presence>") &&
               peer.Expect(
                   "<presence type=\"unavailable\"><status>Logged out</status></presence>"
                   "</stream:stream>") &&
               peer.WaitForClose();
    });
    Start(kJabber, "127.0.0.1", server.Port(), "me@example.com");
    // The saved (away) status goes out with the roster; the goodbye comes after it.
    ASSERT_TRUE(WaitForEvent("contact 2 id=bo@example.com name=bo@example.com status=0"));
    // The goodbye gets a deadline of one second from now and must come before the session is
    // destroyed. The script expects the presence and the closing stream tag together, then the
    // close.
    session_->SayGoodbye(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    session_.reset();
    EXPECT_TRUE(server.Finish());
}

class DelayedMessageTest : public NetSessionFaultTest {
  protected:
    // The stamps are UTC; read in UTC, what the chat shows is the stamp itself.
    void SetUp() override {
        // The value is copied into a string at once, because the setenv below may invalidate the
        // pointer that getenv returned.
        const char* zone = getenv("TZ");
        if (zone != nullptr) saved_zone_ = zone;
        had_zone_ = zone != nullptr;
        setenv("TZ", "UTC", 1);
        // The C library keeps its own copy of the zone; tzset makes it read the changed variable.
        // TearDown does the same after restoring it.
        tzset();
    }
    void TearDown() override {
        // The environment belongs to the whole process, so later tests must find it as it was. An
        // empty TZ and an unset one mean different things, hence the separate flag instead of a
        // check for an empty string.
        if (had_zone_)
            setenv("TZ", saved_zone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string saved_zone_;
    bool had_zone_ = false;
};

TEST_F(DelayedMessageTest, ShowsTheTimeItWasSentNotTheTimeItArrived) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        XmppPeer peer(c);
        return peer.SignIn("example.com", "me", "secret", "") &&
               peer.Send(
                   "<message from='ann@example.com/Home' type='chat'><body>first</body>"
                   "<delay xmlns='urn:xmpp:delay' from='example.com' "
                   "stamp='2026-12-24T07:04:05.123+01:00'/></message>"
                   "<message from='ann@example.com/Home' type='chat'><body>second</body>"
                   "<x xmlns='jabber:x:delay' stamp='20261224T08:09:10'/></message>"
                   "<message from='ann@example.com/Home' type='chat'><body>third</body>"
                   "<delay xmlns='urn:xmpp:delay' stamp='not a time'/></message>") &&
               peer.WaitForClose();
    });
    Start(kJabber, "127.0.0.1", server.Port(), "me@example.com");
    // An ASSERT, because the lines below index three entries. Messages arrive in the order sent,
    // so index 0 is "first", 1 is "second" and 2 is "third".
    ASSERT_TRUE(loop_.RunUntil([&] { return host_.message_times.size() == 3; }, kWaitMs));
    const TimeStamp& first = host_.message_times[0];
    // 07:04:05.123 at offset +01:00 is 06:04:05 in UTC, so the offset has to be subtracted. The
    // fraction is not compared.
    EXPECT_EQ(
        std::make_tuple(first.year, first.month, first.day, first.hour, first.minute, first.second),
        std::make_tuple(2026, 12, 24, 6, 4, 5));
    // The older jabber:x:delay form has no dashes in the date and no offset; it is read as UTC, so
    // 08:09:10 comes out unchanged.
    const TimeStamp& second = host_.message_times[1];
    EXPECT_EQ(std::make_tuple(second.hour, second.minute, second.second),
              std::make_tuple(8, 9, 10));
    // A stamp that is no time: the message is stamped on arrival.
    EXPECT_GE(host_.message_times[2].year, 2026);
    EXPECT_NE(host_.message_times[2], host_.message_times[0]);
    // The script is still in WaitForClose. Destroying the session before Finish ends the
    // connection, so the server is not left waiting for a client that stays on.
    session_.reset();
    EXPECT_TRUE(server.Finish());
}

}  // namespace
}  // namespace quillo::xmpp
