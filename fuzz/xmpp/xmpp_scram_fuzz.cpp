// Arbitrary server messages through the client's half of SCRAM-SHA-1: the server-first message
// and, when it passes the checks, the server-final message. The first byte chooses where the
// input is cut in two.
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocols/xmpp/sasl_exchange.h"
#include "protocols/xmpp/scram_sha1.h"

using namespace quillo;
using namespace quillo::xmpp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = data[0] < input.size() ? data[0] : input.size();
    // A nonce the fuzzer can find, so that checks beyond it are reached.
    const std::string first = "r=abc" + input.substr(0, cut);
    ScramSha1Client scram("user", "abc");
    if (scram.TakeServerFirst(first, "pencil")) {
        if (scram.ClientFinal().Length() > ScramSha1Client::kClientFinalCapacity) __builtin_trap();
        scram.VerifyServerFinal(input.substr(cut));
    }
    // The same bytes as base64 texts of the elements.
    SaslExchange exchange;
    if (exchange.BeginScram("user", "abc")) {
        exchange.OnChallenge(input.substr(0, cut), "pencil");
        exchange.OnSuccess(input.substr(cut));
    }
    return 0;
}
