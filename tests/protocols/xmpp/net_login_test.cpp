// The login against a scripted server over real loopback connections: STARTTLS on the same
// connection, SCRAM-SHA-1 checked by the server's own computation, and what the client put on
// the wire in the clear (never the password, never PLAIN).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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
using peers::XmppPeer;
using testing::NetSessionTest;
namespace client = peers::xmpp_client;
namespace server = peers::xmpp_server;
using Lines = std::vector<std::string>;

const std::string kDomain = "example.com";
const std::string kSignedIn = "contact 8 id=me@example.com status=0";
const std::string kAway = "<presence><show>away</show><priority>5</priority></presence>";

// What the client wrote, as the peer kept it.
struct Wire {
    std::string clear;
    std::string secured;

    void Take(const XmppPeer& peer) {
        clear = peer.ReceivedInClear();
        secured = peer.ReceivedOverTls();
    }
    bool Contains(const std::string& text) const {
        return clear.find(text) != std::string::npos || secured.find(text) != std::string::npos;
    }
};

class NetLoginTest : public NetSessionTest {
  protected:
    // Runs script as the server, keeping what the client wrote in wire_, and starts the Jabber
    // account me@example.com (password "secret") against it.
    void Run(std::function<bool(XmppPeer&)> script) {
        scripted_.Serve([this, script = std::move(script)](PeerConnection& c) {
            XmppPeer peer(c);
            const bool ok = script(peer);
            wire_.Take(peer);
            return ok;
        });
        Start(kJabber, "127.0.0.1", scripted_.Port(), "me@example.com");
    }
    // The first features of a current server, and STARTTLS taken.
    static bool UpgradeFrom(XmppPeer& peer, const std::string& plain_features) {
        return peer.OpenModernStream(kDomain, plain_features) &&
               peer.UpgradeToTls(TestCertificateAuthority::Shared().Trusted());
    }
    // Runs the client until the server, its script done, has closed the connection.
    ::testing::AssertionResult Finish() {
        loop_.RunUntil([&] { return reports_.closes > 0; }, testing::kWaitMs);
        return scripted_.Finish();
    }
    // Ends the session (as the manager does after a failed login) and lets the server finish.
    ::testing::AssertionResult EndAndFinish() {
        session_.reset();
        return scripted_.Finish();
    }

    Wire wire_;
    bool server_handshake_ = true;  // the server's side of a TLS upgrade succeeded
    // Last: it is stopped before anything its script writes to goes.
    ScriptedServer scripted_;
};

TEST_F(NetLoginTest, StartTlsThenScramThenBindingAndTheRoster) {
    Run([&](XmppPeer& peer) {
        return UpgradeFrom(peer, std::string(server::kStartTlsFeature) +
                                     server::Mechanisms("SCRAM-SHA-1 PLAIN") +
                                     std::string(server::kIqAuthFeature)) &&
               peer.OpenModernStream(kDomain,
                                     server::Mechanisms("SCRAM-SHA-1-PLUS SCRAM-SHA-1 PLAIN")) &&
               peer.AnswerScram(
                   "me", "secret", true,
                   {"SCRAM-SHA-1-PLUS", "p=tls-exporter,,", peer.Connection().TlsExporter()}) &&
               peer.RestartAndBind(kDomain) &&
               peer.AnswerRoster("<item jid='ann@example.com' name='Ann'/>") &&
               peer.Expect(kAway) &&
               peer.Send(
                   "<message from='ann@example.com/Home' type='chat'><body>hi</body></message>");
    });
    ASSERT_TRUE(WaitForEvent("message 4 from=ann@example.com text=hi"));
    EXPECT_EQ(host_.events, (Lines{kSignedIn, "contact 2 id=ann@example.com name=Ann status=0",
                                   "message 4 from=ann@example.com text=hi"}));
    EXPECT_TRUE(scripted_.Finish());
    EXPECT_EQ(wire_.clear, client::StreamHeader(kDomain) + client::StartTls());
    EXPECT_FALSE(wire_.Contains("secret"));
}

// The server offers PLAIN and the legacy login on the plain stream as well; the client takes
// neither before TLS, and PLAIN only after it.
TEST_F(NetLoginTest, ThePlainPartOfTheStreamHoldsNoPasswordAndNoPlain) {
    Run([&](XmppPeer& peer) {
        return UpgradeFrom(peer, std::string(server::kStartTlsFeature) +
                                     server::Mechanisms("PLAIN") +
                                     std::string(server::kIqAuthFeature)) &&
               peer.OpenModernStream(kDomain, server::Mechanisms("PLAIN")) &&
               peer.AnswerPlain("me", "secret") && peer.RestartAndBind(kDomain) &&
               peer.AnswerRoster("") && peer.Expect(kAway);
    });
    EXPECT_TRUE(Finish());
    EXPECT_TRUE(HasEvent(kSignedIn));
    EXPECT_EQ(wire_.clear, client::StreamHeader(kDomain) + client::StartTls());
    for (const char* secret : {"secret", "PLAIN", "AG1lAHNlY3JldA==", "jabber:iq:auth"})
        EXPECT_EQ(wire_.clear.find(secret), std::string::npos) << secret;
    EXPECT_NE(wire_.secured.find("mechanism=\"PLAIN\">AG1lAHNlY3JldA==</auth>"), std::string::npos);
}

TEST_F(NetLoginTest, AnOldServerThatWantsThePasswordInClearDoesNotGetIt) {
    Run([&](XmppPeer& peer) {
        return peer.OpenStream(kDomain, "old-1") &&
               peer.AnswerPreLogin("me", /*offer_password=*/true, /*offer_digest=*/false) &&
               peer.WaitForClose();
    });
    ASSERT_TRUE(WaitForStatus(kDisconnectLoginRefused));
    EXPECT_EQ(host_.events,
              (Lines{"message 10 from= text=The server offers no encryption; the password was not "
                     "sent."}));
    EXPECT_TRUE(EndAndFinish());
    EXPECT_EQ(wire_.clear, client::StreamHeader(kDomain) + client::PreLogin("me"));
    EXPECT_TRUE(wire_.secured.empty());
}

TEST_F(NetLoginTest, AServerWithoutStartTlsIsRefusedWhateverItOffers) {
    options_.allow_unencrypted = false;
    Run([&](XmppPeer& peer) {
        return peer.OpenModernStream(kDomain, server::Mechanisms("SCRAM-SHA-1 PLAIN") +
                                                  std::string(server::kIqAuthFeature)) &&
               peer.WaitForClose();
    });
    ASSERT_TRUE(WaitForStatus(kDisconnectFailed));
    EXPECT_EQ(host_.events,
              (Lines{"message 10 from= text=The server offers no encryption; the password was not "
                     "sent."}));
    EXPECT_TRUE(EndAndFinish());
    // Nothing of a login: no SCRAM first message, no proof, no legacy query.
    EXPECT_EQ(wire_.clear, client::StreamHeader(kDomain));
}

TEST_F(NetLoginTest, AnUntrustedCertificateOnStartTlsEndsTheConnection) {
    Run([&](XmppPeer& peer) {
        if (!peer.OpenModernStream(kDomain, std::string(server::kStartTlsFeature) +
                                                server::Mechanisms("PLAIN") +
                                                std::string(server::kIqAuthFeature)) ||
            !peer.Expect(client::StartTls()) ||
            !peer.Send("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>"))
            return false;
        // The client refuses the certificate during the handshake.
        server_handshake_ =
            peer.Connection().StartTls(TestCertificateAuthority::Shared().SelfSigned());
        peer.WaitForClose();
        return true;
    });
    ASSERT_TRUE(loop_.RunUntil([&] { return reports_.closes == 1; }, testing::kWaitMs));
    EXPECT_EQ(reports_.last_reason, kClosedOnError);
    EXPECT_EQ(session_->GetDisconnectionStatus(), kDisconnectFailed);
    EXPECT_EQ(host_.events,
              (Lines{"message 10 from= text=The secure connection to the server could not "
                     "be set up (its certificate may not be trusted); the password was "
                     "not sent."}));
    EXPECT_TRUE(EndAndFinish());
    EXPECT_FALSE(server_handshake_);
    EXPECT_EQ(wire_.clear.rfind(client::StreamHeader(kDomain) + client::StartTls(), 0), 0u);
    EXPECT_FALSE(wire_.Contains("secret"));
    EXPECT_TRUE(wire_.secured.empty());
}

// The server's side computes its binding from its own end of the TLS session; a relay that
// opened a TLS session of its own would give the client other data, and the proof would fail.
TEST_F(NetLoginTest, ScramSha256BoundToTheTlsSession) {
    Run([&](XmppPeer& peer) {
        return UpgradeFrom(peer, std::string(server::kStartTlsFeature)) &&
               peer.OpenModernStream(
                   kDomain, server::Mechanisms("SCRAM-SHA-1 SCRAM-SHA-256 SCRAM-SHA-256-PLUS") +
                                "<sasl-channel-binding xmlns='urn:xmpp:sasl-cb:0'>"
                                "<channel-binding type='tls-unique'/>"
                                "<channel-binding type='tls-exporter'/></sasl-channel-binding>") &&
               !peer.Connection().TlsExporter().empty() &&
               peer.AnswerScram(
                   "me", "secret", true,
                   {"SCRAM-SHA-256-PLUS", "p=tls-exporter,,", peer.Connection().TlsExporter()}) &&
               peer.RestartAndBind(kDomain) && peer.AnswerRoster("") && peer.Expect(kAway);
    });
    EXPECT_TRUE(Finish());
    EXPECT_TRUE(HasEvent(kSignedIn));
}

TEST_F(NetLoginTest, TheServerCertificateAsTheBindingWhereTheServerListsOnlyThat) {
    Run([&](XmppPeer& peer) {
        return UpgradeFrom(peer, std::string(server::kStartTlsFeature)) &&
               peer.OpenModernStream(kDomain,
                                     server::Mechanisms("SCRAM-SHA-256-PLUS SCRAM-SHA-256") +
                                         "<sasl-channel-binding xmlns='urn:xmpp:sasl-cb:0'>"
                                         "<channel-binding type='tls-server-end-point'/>"
                                         "</sasl-channel-binding>") &&
               peer.AnswerScram("me", "secret", true,
                                {"SCRAM-SHA-256-PLUS", "p=tls-server-end-point,,",
                                 peer.Connection().TlsServerEndPoint()}) &&
               peer.RestartAndBind(kDomain) && peer.AnswerRoster("") && peer.Expect(kAway);
    });
    EXPECT_TRUE(Finish());
    EXPECT_TRUE(HasEvent(kSignedIn));
}

TEST_F(NetLoginTest, ABindingTypeThisClientCannotMakeStopsTheLogin) {
    Run([&](XmppPeer& peer) {
        return UpgradeFrom(peer, std::string(server::kStartTlsFeature)) &&
               peer.OpenModernStream(kDomain,
                                     server::Mechanisms("SCRAM-SHA-1-PLUS SCRAM-SHA-1 PLAIN") +
                                         "<sasl-channel-binding xmlns='urn:xmpp:sasl-cb:0'>"
                                         "<channel-binding type='tls-unique'/>"
                                         "</sasl-channel-binding>") &&
               peer.WaitForClose();
    });
    ASSERT_TRUE(WaitForStatus(kDisconnectFailed));
    EXPECT_TRUE(EndAndFinish());
    EXPECT_EQ(wire_.secured, client::StreamHeader(kDomain));
}

TEST_F(NetLoginTest, AWrongServerSignatureFailsTheLogin) {
    Run([&](XmppPeer& peer) {
        return UpgradeFrom(peer, std::string(server::kStartTlsFeature)) &&
               peer.OpenModernStream(kDomain, server::Mechanisms("SCRAM-SHA-1")) &&
               peer.AnswerScram("me", "secret", /*right_signature=*/false,
                                {.mechanism = "SCRAM-SHA-1", .gs2_header = "y,,", .binding = ""}) &&
               peer.WaitForClose();
    });
    ASSERT_TRUE(WaitForStatus(kDisconnectLoginRefused));
    EXPECT_EQ(host_.events,
              (Lines{"message 10 from= text=The server could not prove that it knows the "
                     "password; the login was stopped."}));
    EXPECT_TRUE(EndAndFinish());
    // Nothing after the success: no new stream, no binding.
    EXPECT_TRUE(wire_.secured.ends_with("</response>")) << wire_.secured;
    EXPECT_FALSE(wire_.Contains("secret"));
}

}  // namespace
}  // namespace quillo::xmpp
