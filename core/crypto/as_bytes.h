#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillo {

// Views text as the bytes the hashes consume; no copy.
inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace quillo
