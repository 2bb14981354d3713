// The service's base64 variant: standard bit grouping with its own digit alphabet and '-' padding.
#pragma once

#include <cstdint>
#include <span>

#include "core/text/str.h"

namespace quillo {

// Replaces out with the encoding of bytes (4 digits per 3 bytes, high bits first; a final byte
// gives 2 digits and "--", a final pair 3 digits and "-"). Refused, leaving out empty, when the
// encoding does not fit. 16 bytes give 24 characters.
bool YahooBase64(std::span<const uint8_t> bytes, EditStr8& out);

}  // namespace quillo
