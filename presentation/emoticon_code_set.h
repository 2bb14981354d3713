// The codes one substitution works with: the service's table followed by the common one, in
// priority order, with an index by first character so that matching at a text position only
// tries the few codes that can start there. Built once per service and kept for the program's
// life.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "presentation/emoticon_codes.h"

namespace quillo {

struct EmoticonCodeSet {
    // Slot of a first character in the index: ASCII by value, anything else in one slot.
    static constexpr int32_t kOtherSlot = 128;
    static int32_t SlotOf(char16_t c) { return c < kOtherSlot ? c : kOtherSlot; }

    // Leading pairs that remove their code. They run as passes of their own before the rest,
    // because removing text joins its neighbours, which can form codes that the later pairs
    // must then find.
    std::vector<EmoticonCode> removals;
    // Every other pair; a code's priority is its index here.
    std::vector<EmoticonCode> codes;
    // by_first[first[s] .. first[s + 1]) are the indexes into codes, in priority order, of the
    // codes whose first character has slot s.
    std::array<uint16_t, kOtherSlot + 2> first{};
    std::vector<uint16_t> by_first;
};

// The set for a service number; any other number gives the common table alone.
const EmoticonCodeSet& EmoticonCodeSetFor(int32_t protocol);

}  // namespace quillo
