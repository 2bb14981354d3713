/*
 * Holds the contact records in an array and finds them through a map of pointers to its entries,
 * so an entry must keep its address while listed. Ids are compared as given; callers must
 * lower-case them first.
 */
#include "protocols/yahoo/yahoo_contact_list.h"

namespace quillo {

ContactRecord* YahooContactList::Find(StrView8 id) const {
    const auto it = by_id_.find(id.Sv());
    return it == by_id_.end() ? nullptr : it->second;
}

ContactRecord* YahooContactList::Add(const ContactRecord& contact) {
    // Looked up before the limit is checked, so a known contact is updated even in a full list.
    if (ContactRecord* known = Find(contact.id)) {
        known->group = contact.group;
        known->ref = contact.ref;
        return known;
    }
    if (Count() >= kMaxContacts) return nullptr;
    ContactRecord* entry = entries_.Get(entries_.Add(contact));
    by_id_.emplace(std::string(entry->id.Sv()), entry);
    return entry;
}

void YahooContactList::Remove(StrView8 id) {
    const auto it = by_id_.find(id.Sv());
    if (it == by_id_.end()) return;
    const ContactRecord* entry = it->second;
    by_id_.erase(it);
    for (int32_t i = 0; i <= entries_.Top(); ++i) {
        if (entries_.Get(i) == entry) {
            entries_.RemoveAt(i);
            return;
        }
    }
}

}  // namespace quillo
