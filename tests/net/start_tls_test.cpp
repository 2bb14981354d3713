/*
 * Tests the switch of an open clear connection to TLS, with a scripted server as the peer and the
 * client's events delivered by the fixture's main loop. OpenUpgrading gives the listener two
 * reactions: the first connect sends STARTTLS, the PROCEED reply starts TLS, and a second connect
 * sends the secret. The server script walks through the same steps, so a test pumps the loop until
 * the outcome shows and then checks both sides. The last two tests cover connections that must
 * refuse the upgrade.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/connection.h"
#include "tests/net/loop_fixture.h"
#include "tests/net/recording_listener.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/test_certificate_authority.h"

namespace quillo::net {
namespace {

using peers::PeerConnection;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;
using peers::TlsIdentity;

class StartTlsTest : public LoopTest {
  protected:
    // The server answers the client's STARTTLS with PROCEED and, in the same write, bytes that an
    // attacker could have slipped into the clear stream; then it switches to TLS.
    static inline const std::string kAnswer = "PROCEED\r\n" + std::string(300, 'I');

    // The script holds identity by reference, so the identity must outlive the server's run.
    void ServeUpgrade(ScriptedServer& server, const TlsIdentity& identity) {
        server.Serve([&identity](PeerConnection& c) {
            if (!c.Expect("STARTTLS\r\n") || !c.Send(kAnswer)) return false;
            if (!c.StartTls(identity)) return true;  // the client refused the certificate
            return c.Expect("secret") && c.Send("ok") && c.WaitForClose();
        });
    }
    // A client that asks for the upgrade, and sends its secret once TLS is up.
    std::unique_ptr<Connection> OpenUpgrading(RecordingListener& listener, uint16_t port,
                                              int32_t chunk_size) {
        auto connection = std::make_unique<Connection>(listener, chunk_size, loop_);
        connection->SetHost("localhost");
        connection->SetPort(port);
        // The reactions outlive this function, so they hold the plain pointer, which stays valid
        // when the unique_ptr moves to the caller. They must not run once the connection is
        // destroyed.
        Connection* c = connection.get();
        // The listener counts before it calls this, so 1 means the clear connection and 2 the one
        // after the TLS handshake.
        listener.on_connected = [&listener, c] {
            c->Send(listener.connected == 1 ? StrView8("STARTTLS\r\n") : StrView8("secret"));
        };
        // The received text still starts with PROCEED at each later delivery; asked keeps StartTls
        // from being called again for those.
        listener.on_received = [&listener, c, asked = false]() mutable {
            if (!asked && listener.received.starts_with("PROCEED\r\n")) {
                asked = true;
                EXPECT_TRUE(c->StartTls());
                EXPECT_EQ(c->Send("too early"), 0) << "nothing is sent before TLS is up";
            }
        };
        EXPECT_TRUE(connection->Connect());
        return connection;
    }
};

class StartTlsChunkTest : public StartTlsTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(StartTlsChunkTest, UpgradesInPlaceAndDropsBytesThatCameInTheClear) {
    ScriptedServer server;
    ServeUpgrade(server, TestCertificateAuthority::Shared().Trusted());
    RecordingListener listener;
    auto connection = OpenUpgrading(listener, server.Port(), GetParam());
    // The listener asks for TLS within the first delivery; nothing after it comes in the clear.
    const size_t first_delivery = GetParam() == 0 ? 9 : static_cast<size_t>(GetParam());
    // With chunk size 0 the bytes come singly and the ninth completes "PROCEED\r\n", so no 'I' is
    // expected. With 255 the first piece holds those 9 bytes and 246 of the 300 'I's; the other 54
    // must be dropped.
    const std::string expected = kAnswer.substr(0, first_delivery) + "ok";
    ASSERT_TRUE(PumpUntil([&] { return listener.received.size() >= expected.size(); }));
    EXPECT_EQ(listener.received, expected);
    EXPECT_EQ(listener.connected, 2) << "OnConnected again once TLS is up";
    EXPECT_FALSE(connection->StartTls()) << "already secure";
    // The script is waiting for the client to close, so the connection has to go before Finish.
    // Closing from this side must not produce an OnClosed.
    connection.reset();
    EXPECT_TRUE(server.Finish());
    EXPECT_TRUE(listener.closed.empty());
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, StartTlsChunkTest, ::testing::Values(0, 255));

TEST_F(StartTlsTest, UntrustedCertificateFailsTheConnection) {
    ScriptedServer server;
    ServeUpgrade(server, TestCertificateAuthority::Shared().SelfSigned());
    RecordingListener listener;
    auto connection = OpenUpgrading(listener, server.Port(), 0);
    ASSERT_TRUE(PumpUntil([&] { return !listener.closed.empty(); }));
    // Delivers whatever is still queued, so that a second close or a late connect would show in
    // the checks below.
    loop_.ProcessPending();
    EXPECT_EQ(listener.received, "PROCEED\r\n");
    // Without a second OnConnected the secret is not sent.
    EXPECT_EQ(listener.connected, 1);
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
    EXPECT_TRUE(server.Finish());
}

TEST_F(StartTlsTest, RefusedWithoutAnEstablishedConnection) {
    RecordingListener listener;
    Connection connection(listener, 0, loop_);
    EXPECT_FALSE(connection.StartTls());
}

TEST_F(StartTlsTest, RefusedOnADirectTlsConnection) {
    ScriptedServer server(TestCertificateAuthority::Shared().Trusted());
    server.Serve([](PeerConnection& c) { return c.WaitForClose(); });
    RecordingListener listener;
    Connection connection(listener, 0, loop_);
    connection.SetHost("127.0.0.1");
    connection.SetPort(server.Port());
    connection.SetSecure();
    ASSERT_TRUE(connection.Connect());
    ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
    EXPECT_FALSE(connection.StartTls());
    // Ends the script's WaitForClose, which Finish depends on.
    connection.Disconnect();
    EXPECT_TRUE(server.Finish());
}

}  // namespace
}  // namespace quillo::net
