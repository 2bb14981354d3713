// The session's Yahoo contacts, one entry per lower-case id, found in constant time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/session/list_bounds.h"
#include "core/text/str.h"

namespace quillo {

class YahooContactList {
  public:
    // A server cannot grow the list without end; contacts beyond this are not kept.
    static constexpr int32_t kMaxContacts = kMaxContactsPerService;

    ContactRecord* Find(StrView8 id) const;
    // Adds a copy; when the id is known already, that entry takes the new group and ref instead.
    // Null when the list is full.
    ContactRecord* Add(const ContactRecord& contact);
    void Remove(StrView8 id);

    const ContactArray& Entries() const { return entries_; }
    int32_t Count() const { return static_cast<int32_t>(by_id_.size()); }

  private:
    // Lets the map be searched with a view, without building a string per lookup.
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view id) const { return std::hash<std::string_view>()(id); }
    };

    ContactArray entries_;
    std::unordered_map<std::string, ContactRecord*, IdHash, std::equal_to<>> by_id_;
};

}  // namespace quillo
