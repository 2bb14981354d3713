// Arbitrary Passport answers, one after another (split at NUL bytes), as the login collects them:
// each answer is parsed, its decision taken, and a redirect sends the next request to the host and
// path it names. A redirect must name a host and an absolute path; the chain is cut at ten as the
// login cuts it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/http/http_response_parser.h"
#include "protocols/msn/passport.h"

using namespace quillo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string host(msn::kPassportInitialHost);
    std::string path(msn::kPassportPath);
    net::HttpHeaderList headers;
    int redirects = 0;
    for (size_t start = 0; start < input.size() && redirects <= 10;) {
        const size_t end = std::min(input.find('\0', start), input.size());
        const std::string_view answer = input.substr(start, end - start);
        start = end + 1;
        msn::PassportDecision decision;
        net::ParseHttpResponses(answer, headers, [&](const net::HttpHeaderList& list) {
            decision = msn::DecidePassportAnswer(
                [&](std::string_view name) -> std::optional<std::string_view> {
                    const net::HttpHeader* h = list.Find(name);
                    if (h == nullptr) return std::nullopt;
                    return h->value.Sv();
                },
                host, path);
        });
        if (decision.kind != msn::PassportDecision::Kind::kRedirect) continue;
        if (decision.host.empty() || decision.path.empty() || decision.path[0] != '/')
            __builtin_trap();
        host = decision.host;
        path = decision.path;
        ++redirects;
    }
    return 0;
}
