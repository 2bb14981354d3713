// Why connection attempts fail, as the listener hears it before OnClosed(4): a refused port, an
// unknown host, a connect or handshake that runs out of time, a handshake the server drops, and
// every kind of certificate fault on both TLS paths, with a certificate the user trusted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/connection.h"
#include "net/connection_deadlines.h"
#include "net/tls/certificate_check.h"
#include "tests/net/loop_fixture.h"
#include "tests/net/recording_listener.h"
#include "tests/peers/loopback_listener.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/test_certificate_authority.h"

namespace quillo::net {
namespace {

using peers::PeerConnection;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;
using peers::TlsIdentity;

// Short enough for a test, long enough for a loaded machine to connect on loopback.
constexpr int32_t kShortDeadlineMs = 400;

// Deadlines and trusted certificates are set through free functions, not on one connection, so
// they outlive the test that set them. The destructor puts both back; without that, a 400 ms
// deadline or a trusted fingerprint would carry over into later tests of the same process.
class ConnectionFaultTest : public LoopTest {
  protected:
    ConnectionFaultTest() { SetConnectionDeadlines({kShortDeadlineMs, kShortDeadlineMs}); }
    ~ConnectionFaultTest() override {
        SetConnectionDeadlines({});
        ForgetTrustedCertificates();
    }
    // Checked here and not in the constructor, because a fatal assertion cannot be used there.
    // When it fails in SetUp, the test body does not run.
    void SetUp() override { ASSERT_TRUE(Authority().Ready()); }
    static TestCertificateAuthority& Authority() { return TestCertificateAuthority::Shared(); }

    // The listener is held by reference, so a test declares it before the connection and it is
    // destroyed after it. Connect() returning true means only that the attempt began: a refused
    // port or an unknown host also passes here and is reported later through the loop.
    std::unique_ptr<Connection> Open(RecordingListener& listener, StrView8 host, uint16_t port,
                                     bool secure) {
        auto connection = std::make_unique<Connection>(listener, 0, loop_);
        connection->SetHost(host);
        connection->SetPort(port);
        connection->SetSecure(secure);
        EXPECT_TRUE(connection->Connect());
        return connection;
    }
    // Pumps until the attempt has ended; the one fault it reported.
    ConnectionFault FaultOf(RecordingListener& listener) {
        // Expectations are used instead of assertions because the function returns a value. After
        // a timeout it carries on and the checks below fail as well.
        EXPECT_TRUE(PumpUntil([&] { return !listener.closed.empty(); }));
        // Drains what is still queued, so that a second close or a second fault would show in the
        // two checks that follow.
        loop_.ProcessPending();
        EXPECT_EQ(listener.closed, std::vector<int32_t>{kClosedOnError});
        EXPECT_EQ(listener.faults.size(), 1u);
        // Calling front() on an empty vector is undefined, so a missing fault becomes a default
        // one and the caller's own checks fail normally.
        return listener.faults.empty() ? ConnectionFault() : listener.faults.front();
    }
    static std::string Fingerprint(const TlsIdentity& identity) {
        StrBuf8<100> text;
        CertificateFingerprint(identity.Certificate(), text);
        return text.ToStd();
    }
};

TEST_F(ConnectionFaultTest, ARefusedPortIsCouldNotConnectWithItsReason) {
    uint16_t port = 0;
    // Listening first yields a port number that was really free. Once the descriptor is closed,
    // the kernel refuses a connect to that port at once, so the deadline plays no part.
    const int fd = peers::ListenOnLoopback(port);
    ASSERT_GE(fd, 0);
    close(fd);  // nobody listens there now
    RecordingListener listener;
    auto connection = Open(listener, "127.0.0.1", port, false);
    const ConnectionFault fault = FaultOf(listener);
    EXPECT_EQ(fault.kind, FaultKind::kCouldNotConnect);
    EXPECT_EQ(fault.reason, FaultReason::kRefused);
    EXPECT_EQ(fault.host.ToStd(), "127.0.0.1");
    EXPECT_EQ(fault.port, port);
    EXPECT_EQ(listener.connected, 0);
}

TEST_F(ConnectionFaultTest, AHostThatDoesNotResolveIsAnUnknownHost) {
    RecordingListener listener;
    // A name of 100 characters is never taken, so it resolves to nothing without asking DNS.
    auto connection = Open(listener, std::string(100, 'h'), 5222, false);
    const ConnectionFault fault = FaultOf(listener);
    // The kind is the same as for a refused port; only the reason tells the two apart.
    EXPECT_EQ(fault.kind, FaultKind::kCouldNotConnect);
    EXPECT_EQ(fault.reason, FaultReason::kUnknownHost);
}

TEST_F(ConnectionFaultTest, AConnectThatIsNeverAnsweredTimesOut) {
    // A listener whose queue is full drops further connection requests: they wait unanswered.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // The zeroed port lets the kernel pick a free one at bind; getsockname then writes it back
    // into the same struct, where the connects below find it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // On Linux a backlog of 0 still admits one finished connection. The filler takes that place
    // without any accept call, and the connection under test then finds the queue full.
    ASSERT_EQ(listen(fd, 0), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    RecordingListener listener;
    auto connection = Open(listener, "127.0.0.1", ntohs(address.sin_port), false);
    const ConnectionFault fault = FaultOf(listener);
    // Both descriptors are closed before the skip below, which returns from the test at once.
    close(filler);
    close(fd);
    // A kernel that answers anyway connects; the deadline is then not what this test shows.
    if (listener.connected != 0) GTEST_SKIP() << "the full queue still took the connection";
    EXPECT_EQ(fault.kind, FaultKind::kConnectTimedOut);
}

TEST_F(ConnectionFaultTest, AServerSilentInTheHandshakeTimesOut) {
    ScriptedServer server;
    // The script takes the TCP connection and then says nothing. The connect deadline is therefore
    // met and the one for the handshake runs out, which gives a different fault kind.
    server.Serve([](PeerConnection& c) { return c.WaitForClose(); });
    RecordingListener listener;
    auto connection = Open(listener, "127.0.0.1", server.Port(), true);
    EXPECT_EQ(FaultOf(listener).kind, FaultKind::kTlsTimedOut);
    // The script ends when it sees the client close, so the client goes before the script's result
    // is collected.
    connection.reset();
    EXPECT_TRUE(server.Finish());
}

TEST_F(ConnectionFaultTest, AServerThatDropsTheHandshakeIsNoCertificateFault) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        std::string hello;
        // Waiting for the client's first bytes makes sure the handshake has begun before the
        // server closes, so the drop falls inside it.
        if (!c.ReadSome(hello)) return false;
        c.Close();
        return true;
    });
    RecordingListener listener;
    auto connection = Open(listener, "localhost", server.Port(), true);
    const ConnectionFault fault = FaultOf(listener);
    EXPECT_EQ(fault.kind, FaultKind::kTlsDropped);
    // No certificate arrived, so there is nothing to show the user or to offer for trust.
    EXPECT_TRUE(fault.fingerprint.IsEmpty());
    EXPECT_TRUE(server.Finish());
}

TEST_F(ConnectionFaultTest, AServerThatDropsTheStartTlsHandshakeIsNoCertificateFault) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        if (!c.Expect("STARTTLS\r\n") || !c.Send("PROCEED\r\n")) return false;
        std::string hello;
        if (!c.ReadSome(hello)) return false;
        c.Close();
        return true;
    });
    RecordingListener listener;
    auto connection = Open(listener, "localhost", server.Port(), false);
    listener.on_connected = [&] {
        // A connection that upgrades reports connected twice, first in plain text and again once
        // TLS is up. The count keeps the command from being sent a second time inside TLS.
        if (listener.connected == 1) connection->Send("STARTTLS\r\n");
    };
    listener.on_received = [&] {
        // The received text accumulates, so the comparison holds only when the last byte of the
        // reply is in, however the reply was cut up. StartTls then runs from inside that delivery.
        if (listener.received == "PROCEED\r\n") {
            EXPECT_TRUE(connection->StartTls());
        }
    };
    EXPECT_EQ(FaultOf(listener).kind, FaultKind::kTlsDropped);
    EXPECT_TRUE(server.Finish());
}

// The identity is a pointer to a member function, so the table of cases can be built when the
// tests are registered, without asking the authority for a certificate yet.
struct CertificateCase {
    const char* name;
    const TlsIdentity& (TestCertificateAuthority::*identity)() const;
    FaultReason reason;
};

// Direct TLS (false) and STARTTLS (true).
class CertificateFaultTest
    : public ConnectionFaultTest,
      public ::testing::WithParamInterface<std::tuple<CertificateCase, bool>> {
  protected:
    // Runs one whole attempt against a server that presents the given identity, and returns the
    // first fault or a default one if none was reported. The optional connected receives how often
    // the listener heard a connect, which shows how far the attempt got.
    ConnectionFault Attempt(const TlsIdentity& identity, bool start_tls, int* connected = nullptr) {
        std::unique_ptr<ScriptedServer> server;
        if (start_tls) {
            server = std::make_unique<ScriptedServer>();
            server->Serve([&identity](PeerConnection& c) {
                if (!c.Expect("STARTTLS\r\n") || !c.Send("PROCEED\r\n")) return false;
                if (!c.StartTls(identity)) return true;  // refused by the client
                return c.WaitForClose();
            });
        } else {
            server = std::make_unique<ScriptedServer>(identity);
            server->Run([](ScriptedServer& s) {
                std::unique_ptr<PeerConnection> c = s.Accept();
                // No connection counts as success for the script, since in the fault cases the
                // client is meant to turn the certificate down.
                return c == nullptr || c->WaitForClose();
            });
        }
        RecordingListener listener;
        auto connection = Open(listener, "127.0.0.1", server->Port(), !start_tls);
        Connection* raw = connection.get();
        listener.on_connected = [&listener, raw, start_tls] {
            if (start_tls && listener.connected == 1) raw->Send("STARTTLS\r\n");
        };
        listener.on_received = [&listener, raw] {
            if (listener.received == "PROCEED\r\n") {
                EXPECT_TRUE(raw->StartTls());
            }
        };
        // STARTTLS succeeds with the second connect, the one after the handshake; direct TLS has
        // just one.
        const int expected_connects = start_tls ? 2 : 1;
        // Success brings no close and failure brings no further connect, so waiting for one of
        // them alone would run into the pump's timeout in the other case.
        EXPECT_TRUE(PumpUntil(
            [&] { return !listener.closed.empty() || listener.connected == expected_connects; }));
        loop_.ProcessPending();
        if (connected != nullptr) *connected = listener.connected;
        connection.reset();
        EXPECT_TRUE(server->Finish());
        return listener.faults.empty() ? ConnectionFault() : listener.faults.front();
    }
};

TEST_P(CertificateFaultTest, NamesTheReasonAndTheCertificate) {
    const auto& [c, start_tls] = GetParam();
    const TlsIdentity& identity = (Authority().*c.identity)();
    int connected = 0;
    const ConnectionFault fault = Attempt(identity, start_tls, &connected);
    // With STARTTLS the plain connection was already reported before the certificate came, hence
    // 1. With direct TLS nothing may be reported before the certificate is accepted.
    EXPECT_EQ(connected, start_tls ? 1 : 0);
    EXPECT_EQ(fault.kind, FaultKind::kCertificate);
    EXPECT_EQ(fault.reason, c.reason);
    EXPECT_EQ(fault.fingerprint.ToStd(), Fingerprint(identity));
    // A fingerprint of 32 bytes is 64 hex digits with 31 colons between them, 95 characters, which
    // fits the buffer of 100 in Fingerprint.
    EXPECT_EQ(fault.fingerprint.Length(), 95);
    EXPECT_TRUE(fault.not_after.ToStd().ends_with(" UTC")) << fault.not_after.ToStd();
    EXPECT_FALSE(fault.not_before.IsEmpty());
}

// Six certificates on two paths make twelve tests. A weak key and a SHA-1 signature share one
// reason.
INSTANTIATE_TEST_SUITE_P(
    Faults, CertificateFaultTest,
    ::testing::Combine(
        ::testing::Values(
            CertificateCase{"SelfSigned", &TestCertificateAuthority::SelfSigned,
                            FaultReason::kSelfSigned},
            CertificateCase{"UnknownIssuer", &TestCertificateAuthority::UnknownIssuer,
                            FaultReason::kUntrustedIssuer},
            CertificateCase{"Expired", &TestCertificateAuthority::Expired, FaultReason::kExpired},
            CertificateCase{"OtherHost", &TestCertificateAuthority::OtherHost,
                            FaultReason::kOtherHost},
            CertificateCase{"WeakKey", &TestCertificateAuthority::WeakKey, FaultReason::kWeakKey},
            CertificateCase{"Sha1", &TestCertificateAuthority::Sha1Signed, FaultReason::kWeakKey}),
        ::testing::Bool()),
    [](const auto& info) {
        // Test names must be unique and may hold no spaces or punctuation, so the two parts are
        // simply joined, as in ExpiredStartTls.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "StartTls" : "DirectTls");
    });

// A suite of its own, so that its tests run with the short parameter list below and not once for
// each certificate fault.
class TrustedCertificateTest : public CertificateFaultTest {};

TEST_P(TrustedCertificateTest, ATrustedCertificateConnectsAndAChangedOneIsAskedAgain) {
    const bool start_tls = std::get<1>(GetParam());
    const TlsIdentity& mine = Authority().SelfSigned();
    // Trust is looked up by host and fingerprint together, so the host must be spelled as Attempt
    // dials it.
    TrustCertificate("127.0.0.1", Fingerprint(mine));
    int connected = 0;
    EXPECT_FALSE(Attempt(mine, start_tls, &connected).Any());
    EXPECT_EQ(connected, start_tls ? 2 : 1);

    // Another certificate for the same host is not the one the user trusted.
    const ConnectionFault changed = Attempt(Authority().OtherSelfSigned(), start_tls);
    EXPECT_EQ(changed.kind, FaultKind::kCertificate);
    EXPECT_EQ(changed.fingerprint.ToStd(), Fingerprint(Authority().OtherSelfSigned()));
    // The user may be asked about the new certificate; the earlier trust neither covers it nor
    // rules it out.
    EXPECT_TRUE(changed.Trustable());
}

TEST_P(TrustedCertificateTest, TrustForOneHostIsNotTrustForAnother) {
    const bool start_tls = std::get<1>(GetParam());
    TrustCertificate("localhost", Fingerprint(Authority().SelfSigned()));
    EXPECT_EQ(Attempt(Authority().SelfSigned(), start_tls).reason, FaultReason::kSelfSigned);
}

INSTANTIATE_TEST_SUITE_P(Paths, TrustedCertificateTest,
                         ::testing::Combine(::testing::Values(CertificateCase{
                                                "SelfSigned", &TestCertificateAuthority::SelfSigned,
                                                FaultReason::kSelfSigned}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // With a single certificate in the list, the path alone keeps the
                             // names unique.
                             return std::get<1>(info.param) ? "StartTls" : "DirectTls";
                         });

TEST(FingerprintTextTest, TypedFingerprintsAreNormalised) {
    const std::string canonical =
        "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:"
        "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";
    StrBuf8<100> out;
    EXPECT_TRUE(NormaliseFingerprint(canonical, out));
    EXPECT_EQ(out.ToStd(), canonical);
    std::string bare;
    for (char c : canonical)
        if (c != ':') bare.push_back(static_cast<char>(std::tolower(c)));
    // Sixty-four lower-case digits without colons must give the same text as the canonical form,
    // so that a typed fingerprint can be compared as a string.
    EXPECT_TRUE(NormaliseFingerprint(bare, out));
    EXPECT_EQ(out.ToStd(), canonical);
    // The rejected inputs are 62 digits, 66 digits, 64 characters of which the last is no hex
    // digit, and nothing at all. Both the length and the digits have to be checked.
    for (const std::string& bad :
         {bare.substr(2), bare + "00", bare.substr(1) + "g", std::string()})
        EXPECT_FALSE(NormaliseFingerprint(bad, out)) << bad;
}

}  // namespace
}  // namespace quillo::net
