// The answer to the notification server's CHL challenge (QRY).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo::msn {

struct ChallengeKeys {
    std::string_view product_id = "PROD0090YUAUV{2B";
    std::string_view product_key = "YMM8C_H7KCQ2S_KL";
    uint32_t multiplier = 0x0E79A9C1;  // K
    uint32_t modulus = 0x7FFFFFFF;     // M = P
};

// The 16-byte answer as exactly 32 lower-case hexadecimal digits (the server refuses the form
// that drops leading zeros).
std::string ChallengeAnswer(std::string_view challenge, const ChallengeKeys& keys = {});

}  // namespace quillo::msn
