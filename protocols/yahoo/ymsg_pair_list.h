// The key/value items of one received YMSG body, in arrival order. The same key may occur many
// times (a presence list repeats key 7, a message list keys 4 and 14); keys are compared as text.
//
// Storage is one byte arena plus a compact index, both emptied by Clear, so a body costs no
// allocation per pair and its pairs never take more memory than the body itself. Removed pairs
// keep their slot and read as empty, so indices stay valid; Find remembers, per recently used key,
// where its first remaining occurrence lies, which keeps "find the first, remove it, repeat" linear
// in the size of the body.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/str.h"

namespace quillo {

class YmsgPairList {
  public:
    // A key or value longer than this keeps its first kMaxItemLength bytes.
    static constexpr int32_t kMaxItemLength = 1024;

    YmsgPairList();

    // Index of the first remaining pair whose key equals key exactly, or -1.
    int32_t Find(StrView8 key);
    bool Has(StrView8 key) { return Find(key) >= 0; }
    // The value of pair i; empty when i is negative, beyond the end, or removed.
    StrView8 Value(int32_t i) const;
    StrView8 Key(int32_t i) const;
    // The value of the first pair with this key; empty when there is none.
    StrView8 ValueOf(StrView8 key) { return Value(Find(key)); }
    // Drops pair i; a negative or unknown index does nothing.
    void Remove(int32_t i);
    // Drops every pair and the pending one.
    void Clear();

    // Sets the key of the pending pair (creating it when there is none).
    void SetKey(StrView8 key);
    // Sets the value of the pending pair (creating it when there is none) and completes it.
    void SetValue(StrView8 value);

    // Pairs not removed.
    int32_t Count() const { return live_count_; }
    bool HasPending() const { return pending_; }

  private:
    struct Span {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct Pair {
        Span key;
        Span value;
        bool removed = false;
    };
    struct FindHint {
        std::string key;
        int32_t from = 0;  // no remaining pair with this key lies before this index
    };
    static constexpr size_t kHintCount = 8;

    Span Store(StrView8 text);
    StrView8 View(Span span) const;
    bool KeyEquals(const Pair& pair, StrView8 key) const;
    FindHint& HintFor(StrView8 key);

    std::string arena_;
    std::vector<Pair> pairs_;
    int32_t live_count_ = 0;
    bool pending_ = false;
    Pair pending_pair_;
    std::array<FindHint, kHintCount> hints_;
    size_t next_hint_ = 0;
};

}  // namespace quillo
