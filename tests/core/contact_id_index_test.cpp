// The contact list's index by id against a plain list kept alongside: the same contacts found,
// in the same order per id, through growth, removals inside runs of one id and a rebuild.
#include "core/session_manager/contact_id_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillo {
namespace {

struct Model {
    std::vector<std::unique_ptr<ContactRecord>> contacts;  // insertion order
    ContactIdIndex index;

    ContactRecord* Add(int32_t service, const std::string& id) {
        auto contact = std::make_unique<ContactRecord>(service);
        contact->id = id;
        contacts.push_back(std::move(contact));
        index.Insert(contacts.back().get());
        return contacts.back().get();
    }
    void Remove(size_t at) {
        index.Erase(contacts[at].get());
        contacts.erase(contacts.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // Every contact of this id in insertion order, as the index gives them.
    std::vector<const ContactRecord*> Indexed(const std::string& id) const {
        std::vector<const ContactRecord*> found;
        index.FindIf(id, [&](const ContactRecord& c) {
            found.push_back(&c);
            return false;
        });
        return found;
    }
    std::vector<const ContactRecord*> Listed(const std::string& id) const {
        std::vector<const ContactRecord*> found;
        for (const auto& c : contacts)
            if (c->id.Sv() == id) found.push_back(c.get());
        return found;
    }
};

std::string IdOf(int n) { return "user" + std::to_string(n % 700) + "@example.com"; }

TEST(ContactIdIndex, FindsWhatAPlainListHoldsInItsOrder) {
    Model model;
    // 2 000 contacts over 700 ids: runs of up to three entries per id, grown many times.
    for (int n = 0; n < 2000; ++n) model.Add(1 + n % 6, IdOf(n));
    // Removals from the front, the middle and the end of runs, then more growth.
    unsigned seed = 7;
    for (int k = 0; k < 900; ++k) {
        seed = seed * 1103515245u + 12345u;
        model.Remove((seed >> 8) % model.contacts.size());
    }
    for (int n = 2000; n < 3000; ++n) model.Add(1 + n % 6, IdOf(n));
    for (int n = 0; n < 700; ++n) EXPECT_EQ(model.Indexed(IdOf(n)), model.Listed(IdOf(n))) << n;
    EXPECT_TRUE(model.Indexed("nobody@example.com").empty());
    EXPECT_TRUE(model.Indexed("").empty());

    // Reserving afterwards rebuilds the table and keeps every order.
    model.index.Reserve(100000);
    for (int n = 0; n < 700; ++n) EXPECT_EQ(model.Indexed(IdOf(n)), model.Listed(IdOf(n))) << n;
    model.index.Clear();
    EXPECT_TRUE(model.Indexed(IdOf(1)).empty());
}

TEST(ContactIdIndex, AnEmptyIndexFindsNothingAndErasesNothing) {
    ContactIdIndex index;
    ContactRecord contact(1);
    contact.id = "a";
    EXPECT_EQ(index.FindIf("a", [](const ContactRecord&) { return true; }), nullptr);
    index.Erase(&contact);
    index.Insert(&contact);
    ContactRecord other(2);
    other.id = "a";
    index.Erase(&other);  // not indexed: the entry that is stays
    EXPECT_EQ(index.FindIf("a", [](const ContactRecord&) { return true; }), &contact);
}

}  // namespace
}  // namespace quillo
