// Colours of message text.
#pragma once

#include <cstdint>

namespace quillo {

// A Windows colour value: red in the low byte, then green, then blue.
using ColorRef = uint32_t;

}  // namespace quillo
