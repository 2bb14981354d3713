// Arbitrary server bytes into a connected Yahoo session: every packet handler, the contact and
// group lists and the events built from received values.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/yahoo/yahoo_session_driver.h"

namespace {

// A challenge (service 87) would start a search of up to a third of a million digests; the
// login has its own target (fuzz_yahoo_challenge_session), so challenges are turned into an
// unused service here. The walk follows the packets as the receiver cuts them.
void DisarmChallenges(std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at + 20 <= bytes.size(); at += 20 + (bytes[at + 8] << 8 | bytes[at + 9])) {
        if (bytes[at + 11] == 87) bytes[at + 11] = 88;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    DisarmChallenges(bytes);
    quillo::fuzzing::RunYahooSession(bytes);
    return 0;
}
