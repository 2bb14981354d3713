// DNS SRV records (RFC 2782): looking them up with the C library's resolver, and the order in
// which their targets are tried. The lookup blocks; it belongs on a worker thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillo::net {

struct SrvRecord {
    uint16_t priority = 0;
    uint16_t weight = 0;
    uint16_t port = 0;
    std::string target;  // without the final dot; "." alone means the service is not offered

    bool operator==(const SrvRecord&) const = default;
};

class SrvResolver {
  public:
    virtual ~SrvResolver() = default;
    // The records of name (such as "_xmpp-client._tcp.example.com"); empty when there are none
    // or the lookup failed.
    virtual std::vector<SrvRecord> Lookup(const std::string& name) = 0;
};

// glibc's res_nquery with a resolver state of its own (safe on any thread). Names under
// "localhost" are not asked for: they have no records.
class SystemSrvResolver final : public SrvResolver {
  public:
    std::vector<SrvRecord> Lookup(const std::string& name) override;
};

// The SRV records in a DNS answer message; records that do not parse are left out, and a
// message that does not parse gives none. The bytes come from the network.
std::vector<SrvRecord> ParseSrvAnswer(const unsigned char* message, int length);

// A random number in [0, bound], for the weighted choice.
using SrvRandom = std::function<uint32_t(uint32_t bound)>;
SrvRandom DefaultSrvRandom();

// RFC 2782's order: lower priority first; within one priority, each next record is chosen at
// random with a chance in proportion to its weight (records of weight 0 come first in the list
// of candidates, so they are picked only when the draw is 0).
std::vector<SrvRecord> OrderSrvRecords(std::vector<SrvRecord> records, const SrvRandom& random);

// A name that is an IPv4 address in dotted form names no service to look up.
bool IsDottedAddress(const std::string& name);

}  // namespace quillo::net
