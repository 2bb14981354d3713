// Arbitrary server messages through the client's half of SCRAM (SHA-1 and SHA-256, with and
// without channel binding): the server-first message and, when it passes the checks, the
// server-final message. The first byte chooses where the input is cut in two; its low bits choose
// the hash and the binding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocols/xmpp/sasl_exchange.h"
#include "protocols/xmpp/scram_client.h"
#include "protocols/xmpp/xmpp_features.h"

using namespace quillo;
using namespace quillo::xmpp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = data[0] < input.size() ? data[0] : input.size();
    const ScramHash hash = (data[0] & 1) != 0 ? ScramHash::kSha256 : ScramHash::kSha1;
    const bool bound = (data[0] & 2) != 0;
    const std::string binding_data(32, 'b');
    const ScramBinding binding =
        bound ? ScramBinding{"tls-exporter", StrView8(binding_data)} : ScramBinding{};
    // A nonce the fuzzer can find, so that checks beyond it are reached.
    const std::string first = "r=abc" + input.substr(0, cut);
    ScramClient scram(hash, "user", "abc", binding);
    if (scram.Valid() && scram.TakeServerFirst(first, "pencil")) {
        if (scram.ClientFinal().Length() > ScramClient::kClientFinalCapacity) __builtin_trap();
        scram.VerifyServerFinal(input.substr(cut));
    }
    // The same bytes as base64 texts of the elements.
    SaslExchange exchange;
    const uint32_t mechanism =
        hash == ScramHash::kSha256 ? kMechanismScramSha256 : kMechanismScramSha1;
    if (exchange.BeginScram(mechanism, "user", "abc")) {
        exchange.OnChallenge(input.substr(0, cut), "pencil");
        exchange.OnSuccess(input.substr(cut));
    }
    return 0;
}
