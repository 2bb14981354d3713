/*
 * Keeps the pairs of one body in arrival order, with their text in a shared arena. SetKey and
 * SetValue build a pair in a pending slot, and only SetValue adds it to the index. Removal just
 * marks a pair, so positions never shift, and the search hints rely on that.
 */
#include "protocols/yahoo/ymsg_pair_list.h"

#include <algorithm>

namespace quillo {

YmsgPairList::YmsgPairList() {
    arena_.reserve(2048);
    pairs_.reserve(64);
}

// Spans hold offsets, not pointers, so they survive the arena growing. A view made from one does
// not, and lasts only until the next Store or Clear.
YmsgPairList::Span YmsgPairList::Store(StrView8 text) {
    const int32_t length = std::min(text.Length(), kMaxItemLength);
    Span span{static_cast<uint32_t>(arena_.size()), static_cast<uint32_t>(length)};
    arena_.append(text.Data(), static_cast<size_t>(length));
    return span;
}

StrView8 YmsgPairList::View(Span span) const {
    return StrView8(arena_.data() + span.offset, static_cast<int32_t>(span.length));
}

bool YmsgPairList::KeyEquals(const Pair& pair, StrView8 key) const {
    return !pair.removed && View(pair.key).Equals(key);
}

YmsgPairList::FindHint& YmsgPairList::HintFor(StrView8 key) {
    for (FindHint& hint : hints_)
        if (hint.key == key.Sv()) return hint;
    // With no hint for this key, the slots are reused in turn. A key that lost its slot searches
    // from 0 again, which is slower but finds the same pair.
    FindHint& slot = hints_[next_hint_];
    next_hint_ = (next_hint_ + 1) % kHintCount;
    slot.key.assign(key.Data(), static_cast<size_t>(key.Length()));
    slot.from = 0;
    return slot;
}

int32_t YmsgPairList::Find(StrView8 key) {
    FindHint& hint = HintFor(key);
    const auto count = static_cast<int32_t>(pairs_.size());
    for (int32_t i = hint.from; i < count; ++i) {
        if (KeyEquals(pairs_[static_cast<size_t>(i)], key)) {
            hint.from = i;
            return i;
        }
    }
    // The next search for this key starts past the pairs already seen. Pairs are only added at the
    // end, so a later one is still found.
    hint.from = count;
    return -1;
}

StrView8 YmsgPairList::Value(int32_t i) const {
    if (i < 0 || i >= static_cast<int32_t>(pairs_.size())) return StrView8();
    const Pair& pair = pairs_[static_cast<size_t>(i)];
    return pair.removed ? StrView8() : View(pair.value);
}

StrView8 YmsgPairList::Key(int32_t i) const {
    if (i < 0 || i >= static_cast<int32_t>(pairs_.size())) return StrView8();
    const Pair& pair = pairs_[static_cast<size_t>(i)];
    return pair.removed ? StrView8() : View(pair.key);
}

void YmsgPairList::Remove(int32_t i) {
    if (i < 0 || i >= static_cast<int32_t>(pairs_.size())) return;
    Pair& pair = pairs_[static_cast<size_t>(i)];
    // Keeps a second removal from lowering the live count twice.
    if (pair.removed) return;
    pair.removed = true;
    --live_count_;
}

void YmsgPairList::Clear() {
    arena_.clear();
    pairs_.clear();
    live_count_ = 0;
    pending_ = false;
    pending_pair_ = Pair();
    // Old hints would make searches in the next body skip its first pairs.
    for (FindHint& hint : hints_) {
        hint.key.clear();
        hint.from = 0;
    }
    next_hint_ = 0;
}

void YmsgPairList::SetKey(StrView8 key) {
    pending_ = true;
    pending_pair_.key = Store(key);
}

void YmsgPairList::SetValue(StrView8 value) {
    // A value that arrives without a key is stored under an empty key.
    if (!pending_) pending_pair_ = Pair();
    pending_pair_.value = Store(value);
    pairs_.push_back(pending_pair_);
    ++live_count_;
    pending_ = false;
    pending_pair_ = Pair();
}

}  // namespace quillo
