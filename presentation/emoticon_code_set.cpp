/*
 * Joins a service's codes with the common ones and groups their indexes by first character with a
 * counting sort, which keeps priority order inside each group. The sets for all services are built
 * together on first use and shared afterwards.
 */
#include "presentation/emoticon_code_set.h"

#include "core/model/protocol_id.h"

namespace quillo {
namespace {

void AddTable(std::span<const EmoticonCode> table, EmoticonCodeSet& set) {
    for (const EmoticonCode& pair : table) {
        if (pair.code.IsEmpty()) continue;  // would match everywhere and nowhere
        // A removal counts as leading only while codes is empty; after an ordinary pair it stays
        // in codes at its own priority.
        if (pair.picture == kRemovedCode && set.codes.empty())
            set.removals.push_back(pair);
        else
            set.codes.push_back(pair);
    }
}

EmoticonCodeSet BuildSet(int32_t protocol) {
    EmoticonCodeSet set;
    AddTable(ServiceEmoticonCodes(protocol), set);
    AddTable(CommonEmoticonCodes(), set);

    std::array<uint16_t, EmoticonCodeSet::kOtherSlot + 1> counts{};
    for (const EmoticonCode& pair : set.codes)
        ++counts[EmoticonCodeSet::SlotOf(pair.code.Data()[0])];
    // Running totals turn counts into group bounds: counts 2, 0, 3 give 0, 2, 2, 5, so an empty
    // group has equal bounds.
    for (int32_t s = 0; s <= EmoticonCodeSet::kOtherSlot; ++s)
        set.first[s + 1] = static_cast<uint16_t>(set.first[s] + counts[s]);
    set.by_first.resize(set.codes.size());
    std::array<uint16_t, EmoticonCodeSet::kOtherSlot + 1> next{};
    // The fill advances a copy, since first must keep the group starts.
    for (int32_t s = 0; s <= EmoticonCodeSet::kOtherSlot; ++s) next[s] = set.first[s];
    for (size_t i = 0; i < set.codes.size(); ++i)
        set.by_first[next[EmoticonCodeSet::SlotOf(set.codes[i].code.Data()[0])]++] =
            static_cast<uint16_t>(i);
    return set;
}

}  // namespace

const EmoticonCodeSet& EmoticonCodeSetFor(int32_t protocol) {
    // Slot 0 serves every number that is no service: the common table alone.
    static const std::array<EmoticonCodeSet, kServiceCount + 1> sets = [] {
        std::array<EmoticonCodeSet, kServiceCount + 1> built;
        for (int32_t p = 0; p <= kServiceCount; ++p) built[p] = BuildSet(p);
        return built;
    }();
    return sets[IsValidService(protocol) ? protocol : 0];
}

}  // namespace quillo
