/*
 * Turns a domain into the ordered list of servers a connection tries. Two SRV lookups each give a
 * filtered, ordered list; the two are merged by priority, and the domain itself is added as a last
 * resort. The result holds 1 to kMaxXmppTargets entries.
 */
#include "protocols/xmpp/xmpp_server_plan.h"

#include <utility>

namespace quillo::xmpp {
namespace {

struct Candidate {
    net::SrvRecord record;
    bool direct_tls;
};

// An empty result means either no usable records or a service declared absent; the caller treats
// both alike, and neither keeps the fallback out of the plan.
std::vector<Candidate> ServiceTargets(const std::string& name, bool direct_tls,
                                      net::SrvResolver& resolver, const net::SrvRandom& random) {
    std::vector<net::SrvRecord> records = resolver.Lookup(name);
    // "." as the only target: the domain says it does not offer the service.
    if (records.size() == 1 && records[0].target == ".") return {};
    std::vector<Candidate> out;
    for (net::SrvRecord& r : net::OrderSrvRecords(std::move(records), random))
        if (r.target != "." && !r.target.empty() && r.port != 0)
            out.push_back({std::move(r), direct_tls});
    return out;
}

}  // namespace

std::vector<XmppTarget> PlanXmppTargets(StrView8 domain, net::SrvResolver& resolver,
                                        const net::SrvRandom& random, uint16_t fallback_port,
                                        bool fallback_direct_tls) {
    const std::string name(domain.Sv());
    // An empty domain skips the lookups too, which leaves just the fallback.
    const bool lookup = !name.empty() && !net::IsDottedAddress(name);
    const std::vector<Candidate> direct =
        lookup ? ServiceTargets("_xmpps-client._tcp." + name, true, resolver, random)
               : std::vector<Candidate>{};
    const std::vector<Candidate> plain =
        lookup ? ServiceTargets("_xmpp-client._tcp." + name, false, resolver, random)
               : std::vector<Candidate>{};
    std::vector<XmppTarget> plan;
    size_t d = 0;
    size_t p = 0;
    while ((d < direct.size() || p < plain.size()) && plan.size() < kMaxXmppTargets) {
        // With direct priorities 10, 30 and plain 10, 20 the order is direct 10, plain 10, plain
        // 20, direct 30. The test of p comes first so that plain[p] is not read past its end.
        const bool take_direct =
            p >= plain.size() ||
            (d < direct.size() && direct[d].record.priority <= plain[p].record.priority);
        const Candidate& c = take_direct ? direct[d++] : plain[p++];
        plan.push_back({c.record.target, c.record.port, c.direct_tls});
    }
    const XmppTarget fallback{name, fallback_port, fallback_direct_tls};
    bool listed = false;
    for (const XmppTarget& t : plan) listed = listed || t == fallback;
    // A plan already filled by SRV targets gets no fallback.
    if (!listed && plan.size() < kMaxXmppTargets) plan.push_back(fallback);
    return plan;
}

}  // namespace quillo::xmpp
