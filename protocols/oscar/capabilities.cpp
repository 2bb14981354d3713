/*
 * Maps a raw capability identifier to a contact flag bit; input longer than one identifier is
 * judged by its first 16 bytes.
 */
#include "protocols/oscar/capabilities.h"

#include <algorithm>

namespace quillo::oscar {

int32_t MatchCapability(std::span<const uint8_t> bytes) {
    if (bytes.size() < kCapServerRelay.size()) return 0;
    const auto first = bytes.first(kCapServerRelay.size());
    if (std::ranges::equal(first, kCapServerRelay)) return kFlagServerRelay;
    if (std::ranges::equal(first, kCapUtf8)) return kFlagUtf8;
    return 0;
}

}  // namespace quillo::oscar
