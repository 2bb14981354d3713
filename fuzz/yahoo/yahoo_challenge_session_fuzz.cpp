// Server bytes into a connected Yahoo session with the login challenge left in: the challenge is
// decoded and searched for inside the session as a real login does, whatever the server sent.
// Each challenge costs a search of up to a third of a million digests, so inputs are kept short.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/yahoo/yahoo_session_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    quillo::fuzzing::RunYahooSession(std::vector<uint8_t>(data, data + size));
    return 0;
}
