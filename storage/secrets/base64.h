// Standard base64 (RFC 4648, with '=' padding, no line breaks).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/text/str.h"

namespace quillo {

std::string Base64Encode(std::span<const uint8_t> bytes);

// Strict: the text must be whole groups of four alphabet characters with correct padding.
bool Base64Decode(StrView8 text, std::vector<uint8_t>& out);

}  // namespace quillo
