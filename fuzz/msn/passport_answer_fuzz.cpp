// Arbitrary header values through the Passport answer decision.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocols/msn/passport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first newline splits the input: "a\nb" gives info "a" and location "b". Without one, the
    // whole input is info.
    const size_t split = text.find('\n');
    const std::string_view info = text.substr(0, split);
    const std::string_view location =
        split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    quillo::msn::DecidePassportAnswer(
        [&](std::string_view name) -> std::optional<std::string_view> {
            // Both known names are answered even when their value is empty, so an empty header is
            // tried but not an absent one.
            if (name == "Authentication-Info") return info;
            if (name == "Location") return location;
            return std::nullopt;
        },
        "loginnet.passport.com", "/login2.srf");
    return 0;
}
