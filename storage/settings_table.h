// The settings store's in-memory table: key -> value in 200 buckets. The bucket order and the
// chain order within a bucket are the order in which the settings file is written.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/str.h"

namespace quillo {

struct SettingsEntry {
    static constexpr int32_t kTextCapacity = 128;

    StrBuf8<kTextCapacity> key;
    StrBuf8<kTextCapacity> value;
    int32_t sequence = 0;  // the table's insertion counter when the entry was created
};

class SettingsTable {
  public:
    static constexpr int32_t kBuckets = 200;

    SettingsTable();

    // Running byte sum of the key, taken modulo 200 after each byte.
    static int32_t BucketOf(StrView8 key);

    // Stores value under key (both truncated to 128 bytes). An existing key keeps its place and
    // sequence number and only takes the new value; a new key goes to the end of its chain.
    void Set(StrView8 key, StrView8 value);

    // The entry of key (compared after the same truncation as Set), or null.
    const SettingsEntry* Find(StrView8 key) const;

    int32_t Size() const { return static_cast<int32_t>(entries_.size()); }

    // Visits every entry in file order: bucket 0 to 199, each bucket in chain order.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (int32_t head : heads_)
            for (int32_t i = head; i != kNone; i = entries_[static_cast<size_t>(i)].next)
                visit(static_cast<const SettingsEntry&>(entries_[static_cast<size_t>(i)]));
    }

    // Same order; the visitor may change values (keys stay as they are).
    template <class Visit>
    void ForEachValue(Visit&& visit) {
        for (int32_t head : heads_)
            for (int32_t i = head; i != kNone; i = entries_[static_cast<size_t>(i)].next) {
                Node& node = entries_[static_cast<size_t>(i)];
                visit(static_cast<StrView8>(node.key), static_cast<EditStr8&>(node.value));
            }
    }

  private:
    static constexpr int32_t kNone = -1;

    struct Node : SettingsEntry {
        int32_t next = kNone;
    };

    // Index of the entry of key, or kNone; last receives the last node of the key's chain.
    int32_t Locate(StrView8 key, int32_t& last) const;

    int32_t heads_[kBuckets];
    std::vector<Node> entries_;
    int32_t next_sequence_ = 0;
};

}  // namespace quillo
