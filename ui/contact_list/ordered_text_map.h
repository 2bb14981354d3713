// Maps keyed by text (contact ids, group keys), compared exactly. The ordered form also keeps
// the order in which keys arrived, so that whatever is rebuilt from it comes back in that order.
// Lookups, insertions and removals are constant time; values never move while they are held.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/text/str.h"

namespace quillo::ui {

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

template <class V>
class OrderedTextMap {
  public:
    using List = std::list<V>;

    V* Find(StrView8 key) {
        const auto found = index_.find(key.Sv());
        return found == index_.end() ? nullptr : &*found->second;
    }
    const V* Find(StrView8 key) const {
        const auto found = index_.find(key.Sv());
        return found == index_.end() ? nullptr : &*found->second;
    }
    bool Contains(StrView8 key) const { return index_.find(key.Sv()) != index_.end(); }

    // Adds value under key at the end; an existing key keeps its place and gets the value.
    V& Put(StrView8 key, V value) {
        if (V* existing = Find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        values_.push_back(std::move(value));
        index_.emplace(std::string(key.Sv()), std::prev(values_.end()));
        return values_.back();
    }

    void Erase(StrView8 key) {
        const auto found = index_.find(key.Sv());
        if (found == index_.end()) return;
        values_.erase(found->second);
        index_.erase(found);
    }

    void Clear() {
        index_.clear();
        values_.clear();
    }

    size_t Size() const { return values_.size(); }
    bool Empty() const { return values_.empty(); }

    // In arrival order.
    typename List::iterator begin() { return values_.begin(); }
    typename List::iterator end() { return values_.end(); }
    typename List::const_iterator begin() const { return values_.begin(); }
    typename List::const_iterator end() const { return values_.end(); }

  private:
    List values_;
    TextMap<typename List::iterator> index_;
};

}  // namespace quillo::ui
