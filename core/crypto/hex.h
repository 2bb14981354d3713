#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quillo {

// Two lower-case hexadecimal digits per byte, high nibble first; leading zeros are kept.
std::string HexLower(std::span<const uint8_t> bytes);

}  // namespace quillo
