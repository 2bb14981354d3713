// An account without a server of its own finds one over real loopback connections: the SRV
// records a test resolver serves decide the order of the attempts, a target that fails gives way
// to the next, a direct-TLS target speaks TLS from the first byte, the domain itself comes last,
// and every certificate is checked against the domain, never against the host reached.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "tests/peers/loopback_listener.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/test_certificate_authority.h"
#include "tests/peers/xmpp_peer.h"
#include "tests/protocols/xmpp/net_session_fixture.h"
#include "tests/protocols/xmpp/table_resolver.h"

namespace quillo::xmpp {
namespace {

using net::SrvRecord;
using peers::PeerConnection;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;
using peers::TlsIdentity;
using peers::XmppPeer;
using testing::kWaitMs;
using testing::NetSessionTest;
namespace server = peers::xmpp_server;

constexpr char kStartTlsFeature[] = "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>";
constexpr char kAway[] = "<presence><show>away</show><priority>5</priority></presence>";

using peers::RefusingLoopbackPort;
using testing::TableResolver;

// A scripted server that no client may reach: its script fails when one connects.
void ExpectNoClient(ScriptedServer& unused) {
    unused.Run([](ScriptedServer& s) {
        return s.Accept(1500) == nullptr || s.Fail("a client connected to a later target");
    });
}

// A current server's sign-in with PLAIN, which the client takes only on an encrypted stream.
bool SignInOverTls(XmppPeer& peer, const std::string& domain) {
    return peer.OpenModernStream(domain, server::Mechanisms("PLAIN")) &&
           peer.AnswerPlain("me", "secret") && peer.RestartAndBind(domain) &&
           peer.AnswerRoster("") && peer.Expect(kAway);
}

class NetDiscoveryTest : public NetSessionTest {
  protected:
    NetDiscoveryTest() { resolver_ = dns_; }

    // The account me@domain with the server field given (empty: none of its own).
    void StartAt(const std::string& domain, uint16_t fallback_port, StrView8 server_field = "") {
        domain_ = domain;
        Start(kJabber, server_field, fallback_port, StrView8("me@" + domain));
    }
    void Serve(const std::string& service, std::vector<SrvRecord> records) {
        dns_->Serve(service + "._tcp." + domain_, std::move(records));
    }
    bool WaitForSignIn() { return WaitForEvent("contact 8 id=me@" + domain_ + " status=0"); }
    // Runs the client until the server's script is done, then its result.
    ::testing::AssertionResult Finish(ScriptedServer& server) {
        loop_.RunUntil([&] { return server.Done(); }, kWaitMs);
        return server.Finish();
    }
    ConnectionFault EndedFault() {
        EXPECT_TRUE(loop_.RunUntil(
            [&] { return session_->GetDisconnectionStatus() != kNotDisconnected; }, kWaitMs));
        return session_->LastFault();
    }
    static const TestCertificateAuthority& Authority() {
        return TestCertificateAuthority::Shared();
    }

    std::shared_ptr<TableResolver> dns_ = std::make_shared<TableResolver>();
    std::string domain_;
};

TEST_F(NetDiscoveryTest, AttemptsFollowPriorityThenWeightAndARefusalGivesWayToTheNext) {
    ScriptedServer chosen;
    ScriptedServer lighter;  // same priority, lost the weighted draw
    ScriptedServer later;    // a higher priority number
    chosen.Serve([](PeerConnection& c) {
        XmppPeer peer(c);
        return peer.SignIn("example.com", "me", "secret", "") && peer.Expect(kAway);
    });
    ExpectNoClient(lighter);
    ExpectNoClient(later);
    // Every draw takes the top of its range: the record whose weight closes the sum.
    random_ = [](uint32_t bound) { return bound; };
    domain_ = "example.com";
    Serve("_xmpp-client", {{20, 0, later.Port(), "127.0.0.1"},
                           {5, 10, lighter.Port(), "localhost"},
                           {5, 30, chosen.Port(), "127.0.0.1"},
                           {1, 0, RefusingLoopbackPort(), "127.0.0.1"}});
    StartAt("example.com", RefusingLoopbackPort());
    ASSERT_TRUE(WaitForSignIn());
    EXPECT_TRUE(Finish(chosen));
    EXPECT_TRUE(lighter.Finish());
    EXPECT_TRUE(later.Finish());
    EXPECT_EQ(dns_->Asked(), (std::vector<std::string>{"_xmpps-client._tcp.example.com",
                                                       "_xmpp-client._tcp.example.com"}));
}

// Without records (or with "." for no service) the domain itself is used, on the account's port;
// a server field that names the domain asks for discovery as an empty one does.
TEST_F(NetDiscoveryTest, WithoutRecordsTheDomainIsUsedOnTheAccountsPort) {
    for (const char* server_field : {"", "LocalHost"}) {
        SCOPED_TRACE(server_field);
        ScriptedServer domain_server;
        domain_server.Serve([](PeerConnection& c) {
            XmppPeer peer(c);
            return peer.SignIn("localhost", "me", "secret", "") && peer.Expect(kAway);
        });
        domain_ = "localhost";
        Serve("_xmpps-client", {{0, 0, 0, "."}});
        StartAt("localhost", domain_server.Port(), StrView8::FromCString(server_field));
        EXPECT_TRUE(WaitForSignIn());
        EXPECT_TRUE(Finish(domain_server));
        session_.reset();
        host_.events.clear();
    }
    EXPECT_EQ(dns_->Asked().size(), 4u);
}

TEST_F(NetDiscoveryTest, AServerFieldNamingAnotherHostIsConnectedToWithoutLookingUp) {
    ScriptedServer named;
    named.Serve([](PeerConnection& c) {
        XmppPeer peer(c);
        return peer.SignIn("example.com", "me", "secret", "") && peer.Expect(kAway);
    });
    StartAt("example.com", named.Port(), "127.0.0.1");
    EXPECT_TRUE(WaitForSignIn());
    EXPECT_TRUE(Finish(named));
    EXPECT_TRUE(dns_->Asked().empty());
}

TEST_F(NetDiscoveryTest, ADirectTlsTargetSpeaksTlsFromTheFirstByteAndComesFirstAtItsPriority) {
    ScriptedServer direct(Authority().Trusted());
    ScriptedServer plain;
    std::string clear;
    direct.Serve([&](PeerConnection& c) {
        XmppPeer peer(c);
        const bool ok = SignInOverTls(peer, "localhost");
        clear = peer.ReceivedInClear();
        return ok;
    });
    ExpectNoClient(plain);
    domain_ = "localhost";
    Serve("_xmpp-client", {{3, 0, plain.Port(), "127.0.0.1"}});
    Serve("_xmpps-client", {{3, 0, direct.Port(), "127.0.0.1"}});
    StartAt("localhost", RefusingLoopbackPort());
    ASSERT_TRUE(WaitForSignIn());
    EXPECT_TRUE(session_->IsEncrypted());
    EXPECT_TRUE(Finish(direct));
    EXPECT_TRUE(plain.Finish());
    EXPECT_EQ(clear, "");
}

// The certificate must name the domain: a target's own name or address does not count, on
// either TLS path. The domain other.invalid is named only by the OtherHost certificate, the
// target localhost only by Trusted.
struct NameCase {
    const char* name;
    bool direct_tls;
    const char* domain;
    const TlsIdentity& (TestCertificateAuthority::*identity)() const;
    bool accepted;
};

class CertificateNameTest : public NetDiscoveryTest,
                            public ::testing::WithParamInterface<NameCase> {};

TEST_P(CertificateNameTest, IsCheckedAgainstTheDomain) {
    const NameCase& c = GetParam();
    const TlsIdentity& identity = (Authority().*c.identity)();
    const std::string domain = c.domain;
    std::unique_ptr<ScriptedServer> target = c.direct_tls
                                                 ? std::make_unique<ScriptedServer>(identity)
                                                 : std::make_unique<ScriptedServer>();
    if (c.direct_tls) {
        target->Run([&](ScriptedServer& s) {
            std::unique_ptr<PeerConnection> connection = s.Accept();
            if (!connection) return !c.accepted;  // the client broke off the handshake
            XmppPeer peer(*connection);
            return SignInOverTls(peer, domain);
        });
    } else {
        target->Serve([&](PeerConnection& connection) {
            XmppPeer peer(connection);
            if (!peer.OpenModernStream(domain, kStartTlsFeature)) return false;
            if (!peer.UpgradeToTls(identity)) return !c.accepted;
            return SignInOverTls(peer, domain);
        });
    }
    domain_ = domain;
    Serve(c.direct_tls ? "_xmpps-client" : "_xmpp-client", {{0, 0, target->Port(), "localhost"}});
    // Over direct TLS a rejected target gives way to the next: the domain, not listening.
    Serve(c.direct_tls ? "_xmpp-client" : "_xmpps-client",
          {{9, 0, RefusingLoopbackPort(), "127.0.0.1"}});
    StartAt(domain, 0, "");
    if (c.accepted) {
        EXPECT_TRUE(WaitForSignIn());
    } else {
        const ConnectionFault fault = EndedFault();
        // Kept over the refusals that followed it: it says what is wrong with the server.
        EXPECT_EQ(fault.kind, FaultKind::kCertificate);
        EXPECT_EQ(fault.reason, FaultReason::kOtherHost);
        EXPECT_EQ(fault.host.ToStd(), domain);
    }
    EXPECT_TRUE(Finish(*target));
}

INSTANTIATE_TEST_SUITE_P(
    Discovery, CertificateNameTest,
    ::testing::Values(NameCase{"DirectTlsForTheDomain", true, "other.invalid",
                               &TestCertificateAuthority::OtherHost, true},
                      NameCase{"StartTlsForTheDomain", false, "other.invalid",
                               &TestCertificateAuthority::OtherHost, true},
                      NameCase{"DirectTlsForTheTargetOnly", true, "example.invalid",
                               &TestCertificateAuthority::Trusted, false},
                      NameCase{"StartTlsForTheTargetOnly", false, "example.invalid",
                               &TestCertificateAuthority::Trusted, false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST_F(NetDiscoveryTest, WhenEveryTargetFailsTheLastOnesReasonIsReported) {
    domain_ = "localhost";
    // A name too long to be taken fails to resolve without a lookup.
    Serve("_xmpp-client", {{0, 0, RefusingLoopbackPort(), "127.0.0.1"},
                           {1, 0, 5222, std::string(120, 'h') + ".invalid"}});
    const uint16_t fallback = RefusingLoopbackPort();
    StartAt("localhost", fallback);
    const ConnectionFault fault = EndedFault();
    EXPECT_EQ(fault.kind, FaultKind::kCouldNotConnect);
    EXPECT_EQ(fault.reason, FaultReason::kRefused);
    EXPECT_EQ(fault.host.ToStd(), "localhost");
    EXPECT_EQ(fault.port, fallback);
}

}  // namespace
}  // namespace quillo::xmpp
