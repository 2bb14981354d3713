// Server discovery: the SRV records a test resolver serves decide the order of the connection
// attempts (priorities, then weights), with the domain itself last; and SRV answers as they
// come from the network are parsed without trusting their lengths.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "net/srv_lookup.h"
#include "protocols/xmpp/xmpp_server_plan.h"

namespace quillo::xmpp {
namespace {

using net::SrvRecord;

class TableResolver final : public net::SrvResolver {
  public:
    std::vector<SrvRecord> Lookup(const std::string& name) override {
        asked.push_back(name);
        const auto found = records.find(name);
        return found != records.end() ? found->second : std::vector<SrvRecord>{};
    }
    std::map<std::string, std::vector<SrvRecord>> records;
    std::vector<std::string> asked;
};

// Draws taken from a list, in order.
net::SrvRandom Draws(std::vector<uint32_t> draws) {
    return [draws, next = size_t{0}](uint32_t bound) mutable {
        const uint32_t d = next < draws.size() ? draws[next++] : 0;
        return d <= bound ? d : bound;
    };
}

const std::string kPlain = "_xmpp-client._tcp.example.com";
const std::string kDirect = "_xmpps-client._tcp.example.com";

TEST(ServerPlan, PrioritiesFirstDirectTlsAtEqualPriorityThenTheDomain) {
    TableResolver dns;
    dns.records[kPlain] = {{10, 0, 5222, "a.example.net"}, {5, 0, 5269, "b.example.net"}};
    dns.records[kDirect] = {{5, 0, 443, "c.example.net"}, {20, 0, 5223, "d.example.net"}};
    EXPECT_EQ(PlanXmppTargets("example.com", dns, Draws({})),
              (std::vector<XmppTarget>{{"c.example.net", 443, true},
                                       {"b.example.net", 5269, false},
                                       {"a.example.net", 5222, false},
                                       {"d.example.net", 5223, true},
                                       {"example.com", 5222, false}}));
    EXPECT_EQ(dns.asked, (std::vector<std::string>{kDirect, kPlain}));
}

TEST(ServerPlan, WithoutRecordsTheDomainIsUsed) {
    TableResolver dns;
    EXPECT_EQ(PlanXmppTargets("example.com", dns, Draws({})),
              (std::vector<XmppTarget>{{"example.com", 5222, false}}));
    // "." says the service is not offered; the domain is still tried.
    dns.records[kPlain] = {{0, 0, 0, "."}};
    dns.records[kDirect] = {{0, 0, 5223, "."}};
    EXPECT_EQ(PlanXmppTargets("example.com", dns, Draws({})),
              (std::vector<XmppTarget>{{"example.com", 5222, false}}));
    // The domain itself as a target is not tried twice.
    dns.records[kPlain] = {{0, 0, 5222, "example.com"}};
    EXPECT_EQ(PlanXmppTargets("example.com", dns, Draws({})).size(), 1u);
}

TEST(ServerPlan, TheDomainComesLastOnTheAccountsPortAndAnAddressIsNotLookedUp) {
    TableResolver dns;
    dns.records[kDirect] = {{0, 0, 5223, "x.example.net"}};
    EXPECT_EQ(
        PlanXmppTargets("example.com", dns, Draws({}), 5333, true),
        (std::vector<XmppTarget>{{"x.example.net", 5223, true}, {"example.com", 5333, true}}));
    dns.asked.clear();
    EXPECT_EQ(PlanXmppTargets("192.0.2.7", dns, Draws({}), 5222, false),
              (std::vector<XmppTarget>{{"192.0.2.7", 5222, false}}));
    EXPECT_TRUE(dns.asked.empty());
}

TEST(ServerPlan, AHostileAnswerIsCutToAFewTargets) {
    TableResolver dns;
    for (int i = 0; i < 1000; ++i)
        dns.records[kPlain].push_back({1, 1, 5222, "h" + std::to_string(i) + ".example.net"});
    dns.records[kPlain].push_back({0, 0, 0, "no-port.example.net"});
    const std::vector<XmppTarget> plan = PlanXmppTargets("example.com", dns, Draws({}));
    EXPECT_EQ(plan.size(), kMaxXmppTargets);
    for (const XmppTarget& t : plan) EXPECT_NE(t.port, 0);
}

TEST(ServerPlan, DiscoveryWhenTheServerFieldIsEmptyOrTheDomain) {
    EXPECT_TRUE(DiscoversServer("", "example.com"));
    EXPECT_TRUE(DiscoversServer("Example.COM", "example.com"));
    EXPECT_FALSE(DiscoversServer("xmpp.example.com", "example.com"));
}

TEST(SrvOrder, WeightsDecideWithinAPriority) {
    const std::vector<SrvRecord> records = {
        {1, 10, 1, "x"}, {1, 30, 2, "y"}, {1, 0, 3, "z"}, {0, 5, 4, "first"}};
    // Priority 0 alone; then the candidates z (weight 0), x, y with sums 0, 10, 40: a draw of 25
    // takes y, then of 0 takes z, and x is left.
    std::vector<std::string> order;
    for (const SrvRecord& r : net::OrderSrvRecords(records, Draws({0, 25, 0, 0})))
        order.push_back(r.target);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "y", "z", "x"}));

    // With the real generator a weight of 90 against 10 comes first about nine times in ten.
    int heavy_first = 0;
    const net::SrvRandom random = net::DefaultSrvRandom();
    for (int i = 0; i < 2000; ++i)
        heavy_first += net::OrderSrvRecords({{1, 10, 1, "light"}, {1, 90, 2, "heavy"}}, random)
                           .front()
                           .target == "heavy";
    EXPECT_GT(heavy_first, 1600);
    EXPECT_LT(heavy_first, 1950);
}

// A DNS answer: header, the question, and SRV answers whose names point back to it.
std::vector<unsigned char> Answer(const std::vector<std::vector<unsigned char>>& rdatas) {
    std::vector<unsigned char> m = {
        0x12, 0x34, 0x81, 0x80, 0, 1, 0, static_cast<unsigned char>(rdatas.size()), 0, 0, 0, 0};
    for (const char* label : {"_xmpp-client", "_tcp", "example", "com"}) {
        m.push_back(static_cast<unsigned char>(std::string(label).size()));
        m.insert(m.end(), label, label + std::string(label).size());
    }
    m.insert(m.end(), {0, 0, 33, 0, 1});
    for (const auto& rdata : rdatas) {
        m.insert(m.end(), {0xC0, 0x0C, 0, 33, 0, 1, 0, 0, 0x0E, 0x10, 0,
                           static_cast<unsigned char>(rdata.size())});
        m.insert(m.end(), rdata.begin(), rdata.end());
    }
    return m;
}

TEST(SrvAnswer, RecordsAreReadAndBrokenOnesLeftOut) {
    const std::vector<unsigned char> good = {0,   5,   0,   7, 0x14, 0x66, 4,   'x',
                                             'm', 'p', 'p', 3, 'n',  'e',  't', 0};
    const std::vector<unsigned char> message = Answer({good, {0, 1, 0, 2, 0x14}});
    EXPECT_EQ(net::ParseSrvAnswer(message.data(), static_cast<int>(message.size())),
              (std::vector<SrvRecord>{{5, 7, 5222, "xmpp.net"}}));
    // Every cut of the message parses without reading past it.
    for (size_t cut = 0; cut < message.size(); ++cut)
        EXPECT_LE(net::ParseSrvAnswer(message.data(), static_cast<int>(cut)).size(), 1u);
    // A target that points outside the message.
    const std::vector<unsigned char> outside = Answer({{0, 1, 0, 1, 0x14, 0x66, 0xC0, 0xFF}});
    EXPECT_TRUE(net::ParseSrvAnswer(outside.data(), static_cast<int>(outside.size())).empty());
    EXPECT_TRUE(net::ParseSrvAnswer(nullptr, 0).empty());
}

}  // namespace
}  // namespace quillo::xmpp
