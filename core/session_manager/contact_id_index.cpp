#include "core/session_manager/contact_id_index.h"

#include <bit>
#include <functional>
#include <string_view>

namespace quillo {
namespace {

constexpr size_t kMinSlots = 16;

// Slots for count entries at most half full.
size_t SlotsFor(size_t count) { return std::bit_ceil(std::max(kMinSlots, count * 2)); }

}  // namespace

size_t ContactIdIndex::Home(StrView8 id) const {
    return std::hash<std::string_view>{}(id.Sv()) & (slots_.size() - 1);
}

void ContactIdIndex::Reserve(int32_t contacts) {
    if (contacts <= 0) return;
    const size_t wanted = SlotsFor(static_cast<size_t>(contacts));
    if (wanted > slots_.size()) Rehash(wanted);
}

void ContactIdIndex::Insert(ContactRecord* contact) {
    if ((count_ + 1) * 2 > slots_.size()) Rehash(SlotsFor(count_ + 1));
    size_t i = Home(contact->id);
    while (slots_[i] != nullptr) i = Next(i);
    slots_[i] = contact;
    ++count_;
}

void ContactIdIndex::Erase(const ContactRecord* contact) {
    if (slots_.empty()) return;
    size_t hole = Home(contact->id);
    while (slots_[hole] != contact) {
        if (slots_[hole] == nullptr) return;
        hole = Next(hole);
    }
    slots_[hole] = nullptr;
    --count_;
    // Moves later entries of the run back into the hole when their home allows it, so that every
    // entry stays reachable from its home; entries of one id keep their order.
    for (size_t i = Next(hole); slots_[i] != nullptr; i = Next(i)) {
        const size_t home = Home(slots_[i]->id);
        const bool between = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (between) continue;
        slots_[hole] = slots_[i];
        slots_[i] = nullptr;
        hole = i;
    }
}

void ContactIdIndex::Clear() {
    std::fill(slots_.begin(), slots_.end(), nullptr);
    count_ = 0;
}

void ContactIdIndex::Rehash(size_t slot_count) {
    // Entries go back in their table order, which keeps the order of each id's entries.
    std::vector<ContactRecord*> old(slot_count, nullptr);
    old.swap(slots_);
    count_ = 0;
    if (old.empty()) return;
    // Start at a run's beginning so that no run is split across the wrap-around.
    size_t start = 0;
    while (start < old.size() && old[start] != nullptr) ++start;
    for (size_t k = 0; k < old.size(); ++k) {
        ContactRecord* contact = old[(start + k) % old.size()];
        if (contact == nullptr) continue;
        size_t i = Home(contact->id);
        while (slots_[i] != nullptr) i = Next(i);
        slots_[i] = contact;
        ++count_;
    }
}

}  // namespace quillo
