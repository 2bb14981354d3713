/*
 * A hash table whose nodes sit in one vector and are chained by index, so growth of the vector
 * breaks no link. Set and Find both go through Locate, and entries are never removed, which keeps
 * the file order stable.
 */
#include "storage/settings_table.h"

#include <algorithm>

namespace quillo {

// 0 is a valid node index, so empty buckets need kNone.
SettingsTable::SettingsTable() { std::fill(std::begin(heads_), std::end(heads_), kNone); }

int32_t SettingsTable::BucketOf(StrView8 key) {
    const StrView8 stored = key.Left(SettingsEntry::kTextCapacity);
    int32_t bucket = 0;
    // "abc" runs 97, 195, 294 % 200 = 94. The unsigned cast keeps bytes above 127 from making the
    // bucket negative.
    for (int32_t i = 0; i < stored.Length(); ++i)
        bucket = (bucket + static_cast<unsigned char>(stored.Data()[i])) % kBuckets;
    return bucket;
}

// On a miss, last is the tail to link a new node to, or kNone when the chain is empty.
int32_t SettingsTable::Locate(StrView8 key, int32_t& last) const {
    const StrView8 stored = key.Left(SettingsEntry::kTextCapacity);
    last = kNone;
    for (int32_t i = heads_[BucketOf(stored)]; i != kNone;
         i = entries_[static_cast<size_t>(i)].next) {
        if (entries_[static_cast<size_t>(i)].key.Equals(stored)) return i;
        last = i;
    }
    return kNone;
}

void SettingsTable::Set(StrView8 key, StrView8 value) {
    int32_t last = kNone;
    const int32_t found = Locate(key, last);
    if (found != kNone) {
        entries_[static_cast<size_t>(found)].value = value;
        return;
    }
    Node node;
    node.key = key;
    node.value = value;
    node.sequence = next_sequence_++;
    const int32_t index = static_cast<int32_t>(entries_.size());
    entries_.push_back(node);
    if (last == kNone)
        heads_[BucketOf(key)] = index;
    else
        entries_[static_cast<size_t>(last)].next = index;
}

// The pointer goes stale once Set adds a key, as entries_ may reallocate.
const SettingsEntry* SettingsTable::Find(StrView8 key) const {
    int32_t last = kNone;
    const int32_t found = Locate(key, last);
    return found == kNone ? nullptr : &entries_[static_cast<size_t>(found)];
}

}  // namespace quillo
