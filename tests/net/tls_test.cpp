/*
 * Tests connections that use TLS from the start, against scripted servers with good, bad or no
 * certificates, and the way a close or a failure reaches the listener. OpenSecure starts the
 * connection, and the outcome arrives later as listener events when the test pumps the main loop.
 * A handshake that fails must show as a close with the error reason and no OnConnected. The last
 * test also runs without TLS, as it is about sending to a peer that has closed.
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

class TlsTest : public LoopTest {
  protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its certificates.
    void SetUp() override { ASSERT_TRUE(Authority().Ready()); }
    static TestCertificateAuthority& Authority() { return TestCertificateAuthority::Shared(); }

    // Connect returning true means only that the attempt has begun; a refused certificate is
    // reported later through OnClosed. The listener must outlive the returned connection.
    std::unique_ptr<Connection> OpenSecure(RecordingListener& listener, uint16_t port,
                                           StrView8 host = "127.0.0.1") {
        auto connection = std::make_unique<Connection>(listener, 0, loop_);
        connection->SetHost(host);
        connection->SetPort(port);
        connection->SetSecure();
        EXPECT_TRUE(connection->Connect());
        return connection;
    }
};

class TrustedHostTest : public TlsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TrustedHostTest, ConnectsAndExchangesBytes) {
    ScriptedServer server(Authority().Trusted());
    server.Serve([](PeerConnection& c) {
        return c.IsTls() && c.Expect("ping") && c.Send("pong") && c.WaitForClose();
    });
    RecordingListener listener;
    auto connection = OpenSecure(listener, server.Port(), StrView8::FromCString(GetParam()));
    // Setting the reaction after Connect is early enough, because events are delivered only while
    // the loop is pumped.
    listener.on_connected = [&] { EXPECT_EQ(connection->Send("ping"), 4); };
    ASSERT_TRUE(PumpUntil([&] { return listener.received == "pong"; }));
    connection.reset();
    EXPECT_TRUE(server.Finish());
    EXPECT_TRUE(listener.closed.empty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, TrustedHostTest, ::testing::Values("127.0.0.1", "localhost"));

// Holds a pointer to the getter and not the identity itself, so the authority is not needed until
// the test runs, when the cases have long been registered.
struct RejectedCase {
    const char* name;
    const TlsIdentity& (TestCertificateAuthority::*identity)() const;
};

class RejectedServerTest : public TlsTest, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedServerTest, FailsAsAConnectError) {
    ScriptedServer server((Authority().*GetParam().identity)());
    // The script accepts by itself here because a null connection is the result it wants; a
    // completed handshake would make it fail.
    server.Run([](ScriptedServer& s) {
        // The client refuses the certificate, so the handshake fails on this side too.
        return s.Accept() == nullptr;
    });
    RecordingListener listener;
    auto connection = OpenSecure(listener, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return !listener.closed.empty(); }));
    // Runs what is still queued, so a second OnClosed would be caught by the comparison below.
    loop_.ProcessPending();
    EXPECT_EQ(listener.connected, 0);
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
    EXPECT_TRUE(server.Finish());
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, RejectedServerTest,
    ::testing::Values(RejectedCase{"SelfSigned", &TestCertificateAuthority::SelfSigned},
                      RejectedCase{"Expired", &TestCertificateAuthority::Expired},
                      RejectedCase{"OtherHost", &TestCertificateAuthority::OtherHost}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TlsTest, PlainServerFailsTheHandshake) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        std::string hello;
        // In TLS the client speaks first, so the script waits for its hello before it answers with
        // bytes that are no TLS record.
        if (!c.ReadSome(hello)) return false;
        return c.Send("this is not TLS\r\n\r\n");
    });
    RecordingListener listener;
    auto connection = OpenSecure(listener, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return !listener.closed.empty(); }));
    EXPECT_EQ(listener.connected, 0);
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
    EXPECT_TRUE(server.Finish());
}

TEST_F(TlsTest, OrderlyCloseOverTlsIsReasonTwo) {
    ScriptedServer server(Authority().Trusted());
    server.Serve([](PeerConnection& c) {
        if (!c.Send("last words")) return false;
        c.Close();
        return true;
    });
    RecordingListener listener;
    auto connection = OpenSecure(listener, server.Port(), "localhost");
    // The wait is for the close, so the next check shows that the bytes sent before it were
    // delivered and not lost with it.
    ASSERT_TRUE(PumpUntil([&] { return !listener.closed.empty(); }));
    EXPECT_EQ(listener.received, "last words");
    EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedByPeer});
    EXPECT_TRUE(server.Finish());
}

class GonePeerTest : public TlsTest, public ::testing::WithParamInterface<bool> {};

// Writing to a broken socket raises SIGPIPE by default, which would end the whole test process;
// reaching the end of this test is thus part of the check.
TEST_P(GonePeerTest, SendingToAPeerThatHasGoneIsAnErrorNotASignal) {
    const bool secure = GetParam();
    std::unique_ptr<ScriptedServer> server =
        secure ? std::make_unique<ScriptedServer>(Authority().Trusted())
               : std::make_unique<ScriptedServer>();
    server->Serve([](PeerConnection& c) {
        if (!c.Expect("go")) return false;
        c.Close();
        return true;
    });
    RecordingListener listener;
    auto connection = std::make_unique<Connection>(listener, 0, loop_);
    connection->SetHost("127.0.0.1");
    connection->SetPort(server->Port());
    connection->SetSecure(secure);
    ASSERT_TRUE(connection->Connect());
    ASSERT_TRUE(PumpUntil([&] { return listener.connected == 1; }));
    // Taken before the exchange, so that the next post counted is the one that tells of the peer's
    // close.
    const int posts = Posts();
    connection->Send("go");
    ASSERT_TRUE(server->Finish());
    ASSERT_TRUE(WaitForPosts(posts + 1));  // the peer's close, not yet delivered
    // The first send draws a reset from the peer; the next ones meet a broken pipe.
    for (int i = 0; i < 3; ++i) connection->Send("after the end");
    // Nothing has been delivered since the connect, so the listener had not heard of the close
    // during the sends above. Only now does it learn of it.
    ASSERT_TRUE(PumpUntil([&] { return !listener.closed.empty(); }));
    loop_.ProcessPending();
    // The peer's close and the failed sends could each lead to a report; the listener must get
    // just one.
    EXPECT_EQ(listener.closed.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, GonePeerTest, ::testing::Bool());

}  // namespace
}  // namespace quillo::net
