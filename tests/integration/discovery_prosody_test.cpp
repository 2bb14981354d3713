// An account without a server of its own finds the real Prosody through the SRV records a test
// resolver serves: over its direct-TLS port, or, past a target that refuses, over its STARTTLS
// port. Either way the certificate is checked against the domain, localhost, while the records
// name 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "tests/integration/prosody_fixture.h"
#include "tests/peers/loopback_listener.h"
#include "tests/protocols/xmpp/table_resolver.h"

namespace quillo::integration {
namespace {

using net::SrvRecord;
using peers::RefusingLoopbackPort;

struct DiscoveryCase {
    std::string user;
    std::vector<SrvRecord> direct;  // _xmpps-client
    std::vector<SrvRecord> plain;   // _xmpp-client
    LoginMarks marks;
};

TEST_F(ProsodyTest, AnAccountWithoutAServerFindsItByItsSrvRecords) {
    const uint16_t tls = SharedProsody()->TlsPort();
    const uint16_t plain = SharedProsody()->PlainPort();
    const std::vector<DiscoveryCase> cases = {
        {"sid",
         {{0, 0, RefusingLoopbackPort(), "127.0.0.1"}, {5, 0, tls, "127.0.0.1"}},
         {{10, 0, plain, "127.0.0.1"}},
         {.sasl_challenges = 1}},
        {"sue",
         {{0, 0, 0, "."}},
         {{0, 0, RefusingLoopbackPort(), "127.0.0.1"}, {1, 0, plain, "127.0.0.1"}},
         {.starttls = 1, .sasl_challenges = 1}},
    };
    for (const DiscoveryCase& c : cases) {
        SCOPED_TRACE(c.user);
        auto dns = std::make_shared<xmpp::testing::TableResolver>();
        dns->Serve("_xmpps-client._tcp.localhost", c.direct);
        dns->Serve("_xmpp-client._tcp.localhost", c.plain);
        Messenger found(dns);
        AccountRecord account = Jabber(c.user, RefusingLoopbackPort());
        account.host.Zero();
        const LoginMarks before = CurrentLoginMarks();
        found.manager().Start(account);
        ASSERT_TRUE(found.Await("5: contact 8 id=" + Address(c.user) + " status=0"))
            << found.Pending();
        EXPECT_EQ(CurrentLoginMarks() - before, c.marks);
    }
}

}  // namespace
}  // namespace quillo::integration
