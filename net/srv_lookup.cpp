/*
 * Finds the servers behind a DNS service name and puts them in the order to try. A lookup turns
 * away local names, queries with a resolver state that lives for that one call, and hands the raw
 * answer to the parser, which keeps the records in message order. Ordering is a separate step for
 * the caller, with the random source passed in, so a fixed source gives a repeatable order.
 */
#include "net/srv_lookup.h"

#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string_view>

#include "net/posix/socket_ops.h"

namespace quillo::net {

namespace {

// Names under "localhost" are this machine's own (RFC 6761): no query for them leaves it.
bool IsLocalName(std::string_view name) {
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    constexpr std::string_view kLocal = "localhost";
    if (name.size() < kLocal.size()) return false;
    const std::string_view tail = name.substr(name.size() - kLocal.size());
    const bool local = std::equal(tail.begin(), tail.end(), kLocal.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
    // "printer.localhost." matches, since a dot stands before the tail; "notlocalhost" does not.
    return local && (name.size() == kLocal.size() || name[name.size() - kLocal.size() - 1] == '.');
}

}  // namespace

std::vector<SrvRecord> SystemSrvResolver::Lookup(const std::string& name) {
    if (IsLocalName(name)) return {};
    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0) return {};
    unsigned char answer[NS_MAXMSG];
    const int length = res_nquery(&state, name.c_str(), ns_c_in, ns_t_srv, answer, sizeof answer);
    // Closed before the result is looked at, so a failed query releases the state too.
    res_nclose(&state);
    if (length <= 0) return {};
    // The resolver may report a reply's full size even when that exceeds the buffer; the parser
    // must stay within what was stored.
    return ParseSrvAnswer(answer, std::min<int>(length, static_cast<int>(sizeof answer)));
}

std::vector<SrvRecord> ParseSrvAnswer(const unsigned char* message, int length) {
    std::vector<SrvRecord> records;
    ns_msg parsed;
    if (message == nullptr || length <= 0 || ns_initparse(message, length, &parsed) != 0)
        return records;
    const int count = ns_msg_count(parsed, ns_s_an);
    for (int i = 0; i < count; ++i) {
        ns_rr rr;
        // When a record does not parse, the start of the next is unknown, so the loop stops and
        // keeps what it has.
        if (ns_parserr(&parsed, ns_s_an, i, &rr) != 0) break;
        if (ns_rr_type(rr) != ns_t_srv || ns_rr_class(rr) != ns_c_in) continue;
        // Priority, weight and port (two bytes each), then the target name.
        const unsigned char* data = ns_rr_rdata(rr);
        const int data_length = ns_rr_rdlen(rr);
        // Six bytes of numbers and at least one for the name: the root name is a single zero byte.
        if (data_length < 7) continue;
        char target[NS_MAXDNAME];
        // Names may be compressed into pointers to earlier parts of the message, so the expansion
        // needs the bounds of the whole message.
        if (dn_expand(ns_msg_base(parsed), ns_msg_end(parsed), data + 6, target, sizeof target) < 0)
            continue;
        SrvRecord record;
        // Network byte order, high byte first: a port sent as 0x14 0x66 is 5222.
        record.priority = static_cast<uint16_t>((data[0] << 8) | data[1]);
        record.weight = static_cast<uint16_t>((data[2] << 8) | data[3]);
        record.port = static_cast<uint16_t>((data[4] << 8) | data[5]);
        record.target = target[0] == 0 ? "." : target;
        records.push_back(std::move(record));
    }
    return records;
}

SrvRandom DefaultSrvRandom() {
    return [](uint32_t bound) {
        static thread_local std::mt19937 generator{std::random_device{}()};
        return std::uniform_int_distribution<uint32_t>(0, bound)(generator);
    };
}

std::vector<SrvRecord> OrderSrvRecords(std::vector<SrvRecord> records, const SrvRandom& random) {
    std::stable_sort(records.begin(), records.end(), [](const SrvRecord& a, const SrvRecord& b) {
        return a.priority != b.priority ? a.priority < b.priority
                                        : (a.weight == 0 && b.weight != 0);
    });
    std::vector<SrvRecord> ordered;
    ordered.reserve(records.size());
    size_t begin = 0;
    while (begin < records.size()) {
        size_t end = begin;
        while (end < records.size() && records[end].priority == records[begin].priority) ++end;
        // One priority: draw until none is left.
        std::vector<SrvRecord> group(records.begin() + static_cast<std::ptrdiff_t>(begin),
                                     records.begin() + static_cast<std::ptrdiff_t>(end));
        while (!group.empty()) {
            uint32_t total = 0;
            for (const SrvRecord& r : group) total += r.weight;
            // Weights 0, 10 and 30 total 40: a draw of 0 takes the first record, 1 to 10 the
            // second, 11 to 40 the third. Without a random source the front of the group is taken
            // each time.
            const uint32_t draw = random ? random(total) : 0;
            uint32_t running = 0;
            // Holds only if the source returns more than the total.
            size_t chosen = group.size() - 1;
            for (size_t i = 0; i < group.size(); ++i) {
                running += group[i].weight;
                if (running >= draw) {
                    chosen = i;
                    break;
                }
            }
            ordered.push_back(std::move(group[chosen]));
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(chosen));
        }
        begin = end;
    }
    return ordered;
}

bool IsDottedAddress(const std::string& name) {
    os::Ipv4Address address;
    return os::ParseDottedAddress(name.c_str(), address);
}

}  // namespace quillo::net
