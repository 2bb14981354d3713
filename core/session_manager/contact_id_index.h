// The contacts of a list by id: an open-addressed table of pointers to the stored records, keyed
// by their own id (no copy of the id is kept). Several services may share an id; the entries of
// one id are found in the order they were inserted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/contact_record.h"
#include "core/text/str.h"

namespace quillo {

class ContactIdIndex {
  public:
    // Room for this many contacts without growing.
    void Reserve(int32_t contacts);
    // contact stays owned by the caller and keeps its id while indexed.
    void Insert(ContactRecord* contact);
    void Erase(const ContactRecord* contact);
    void Clear();

    // Calls f(contact) for each contact with this id in insertion order until f returns true;
    // returns that contact, or null.
    template <class F>
    ContactRecord* FindIf(StrView8 id, F&& f) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = Home(id);; i = Next(i)) {
            ContactRecord* contact = slots_[i];
            if (contact == nullptr) return nullptr;
            if (contact->id.Equals(id) && f(*contact)) return contact;
        }
    }

  private:
    size_t Home(StrView8 id) const;
    size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    void Rehash(size_t slot_count);

    std::vector<ContactRecord*> slots_;  // a power of two, at most half full
    size_t count_ = 0;
};

}  // namespace quillo
