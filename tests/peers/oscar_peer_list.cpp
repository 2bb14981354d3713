/*
 * Keeps one account's server-side list as a single flat sequence of items, found by group id and
 * item id, and applies changes to it with result codes. Group membership is stored twice: in each
 * contact's group id and in a TLV of member ids inside the group's data. AddGroup and AddContact
 * keep both in step, while Add, Update and Delete store just what the client sends, so the client
 * must update the group item itself. CheckMembers then tells whether the two agree. Readers decode
 * the item data afresh on every call, so there is no cached state to refresh after a change.
 */
#include "tests/peers/oscar_peer_list.h"

#include <algorithm>

#include "tests/peers/oscar_peer_frames.h"

namespace quillo::peers {
namespace {

using namespace oscar;  // NOLINT(google-build-using-namespace)

// The value is a run of u16 ids: item ids in an ordinary group, group ids in the master group.
constexpr uint16_t kTlvMembers = 0x00C8;
constexpr uint16_t kTlvAlias = 0x0131;
constexpr uint16_t kTlvAwaiting = 0x0066;
constexpr uint16_t kTlvPrivacyMode = 0x00CA;
constexpr uint8_t kPrivacyVisible = 4;

// A missing TLV reads the same as an empty one, and an odd byte at the end is ignored: 5 bytes
// give two ids.
std::vector<uint16_t> Members(const std::string& data) {
    std::vector<uint16_t> ids;
    const auto tlvs = ReadTlvs(data, 0);
    const auto it = tlvs.find(kTlvMembers);
    if (it == tlvs.end()) return ids;
    const ByteReader r(it->second);
    for (size_t i = 0; r.Has(i, 2); i += 2) ids.push_back(*r.U16Be(i));
    return ids;
}

std::string MembersTlv(const std::vector<uint16_t>& ids) {
    std::string value;
    for (uint16_t id : ids) value += U16(id);
    return Tlv(kTlvMembers, value);
}

// data without its TLVs of that type.
std::string WithoutTlv(const std::string& data, uint16_t type) {
    // Copies whole TLVs, header included, so the others keep their bytes and order. Copying stops
    // at the first TLV that does not fit, which drops it and whatever follows.
    std::string out;
    const ByteReader r(data);
    size_t at = 0;
    while (r.Has(at, 4)) {
        const size_t size = 4u + *r.U16Be(at + 2);
        if (!r.Has(at, size)) break;
        if (*r.U16Be(at) != type) out += data.substr(at, size);
        at += size;
    }
    return out;
}

bool HasTlv(const std::string& data, uint16_t type) { return ReadTlvs(data, 0).count(type) != 0; }

// Must keep the layout that ParseItem reads: name length, name, group id, item id, type, data
// length, data.
std::string Encode(const OscarPeerList::Item& item) {
    return U16(static_cast<uint16_t>(item.name.size())) + item.name + U16(item.group_id) +
           U16(item.item_id) + U16(item.type) + U16(static_cast<uint16_t>(item.data.size())) +
           item.data;
}

// The master group, with both ids 0, has the group type too but is excluded here, so it holds no
// contacts and is not listed by Groups.
bool IsGroupItem(const OscarPeerList::Item& item) {
    return item.type == OscarPeerList::kGroup && item.item_id == 0 && item.group_id != 0;
}

// Works on a copy, so the stored order of the ids stays as it was.
std::vector<uint16_t> Sorted(std::vector<uint16_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

// The master group must exist from the start, since AddGroup records new groups in it and
// AddMember does nothing when its group is missing.
OscarPeerList::OscarPeerList() {
    items_.push_back({"", 0, 0, kGroup, MembersTlv({})});
    items_.push_back({"", 0, kPrivacyItemId, kPrivacy, Tlv(kTlvPrivacyMode, U8(kPrivacyVisible))});
}

OscarPeerList::Item* OscarPeerList::Find(uint16_t group_id, uint16_t item_id) {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) {
        return i.group_id == group_id && i.item_id == item_id;
    });
    return it == items_.end() ? nullptr : &*it;
}

const OscarPeerList::Item* OscarPeerList::Find(uint16_t group_id, uint16_t item_id) const {
    return const_cast<OscarPeerList*>(this)->Find(group_id, item_id);
}

// Compares the name exactly, case and spaces included, unlike contact names, which are normalised
// first.
const OscarPeerList::Item* OscarPeerList::FindGroup(std::string_view name) const {
    for (const Item& item : items_)
        if (IsGroupItem(item) && item.name == name) return &item;
    return nullptr;
}

// Gives the lowest unused id, starting at 1 because 0 belongs to the master group. With groups 1
// and 3 present it returns 2.
uint16_t OscarPeerList::FreeGroupId() const {
    uint16_t id = 1;
    while (Find(id, 0) != nullptr) ++id;
    return id;
}

uint16_t OscarPeerList::FreeItemId() const {
    // Above the ids the client draws (its mask admits at most 0x03E8), so seeded items never
    // collide with new ones by accident.
    uint16_t id = 0x0400;
    // Looks at items of every group, so the id is unique in the whole list and not just within one
    // group.
    while (
        std::any_of(items_.begin(), items_.end(), [&](const Item& i) { return i.item_id == id; }))
        ++id;
    return id;
}

// Replaces the member TLV with a longer one and keeps the group's other TLVs. The rewritten TLV
// moves to the end of the data.
void OscarPeerList::AddMember(uint16_t group_id, uint16_t member) {
    Item* group = Find(group_id, 0);
    if (group == nullptr) return;
    std::vector<uint16_t> ids = Members(group->data);
    ids.push_back(member);
    group->data = WithoutTlv(group->data, kTlvMembers) + MembersTlv(ids);
}

uint16_t OscarPeerList::AddGroup(std::string_view name) {
    const uint16_t id = FreeGroupId();
    items_.push_back({std::string(name), id, 0, kGroup, MembersTlv({})});
    // Group 0 is the master group; its members are the ids of the groups.
    AddMember(0, id);
    return id;
}

// Creates the group when no group has that name. Unlike Add, it does not look for a contact of the
// same name, so a repeated call stores a second one.
uint16_t OscarPeerList::AddContact(std::string_view group, std::string_view name,
                                   std::string_view alias, bool awaiting) {
    const Item* g = FindGroup(group);
    const uint16_t group_id = g != nullptr ? g->group_id : AddGroup(group);
    const uint16_t id = FreeItemId();
    std::string data = alias.empty() ? std::string() : Tlv(kTlvAlias, alias);
    if (awaiting) data += Tlv(kTlvAwaiting, "");
    items_.push_back({std::string(name), group_id, id, kContact, data});
    AddMember(group_id, id);
    return id;
}

// Returns nothing unless the whole item lies within body. For an item at offset 10 with a 3-byte
// name, the fixed fields start at 15, the data length is at 21 and the data at 23.
std::optional<OscarPeerList::Item> OscarPeerList::ParseItem(std::string_view body, size_t offset) {
    const ByteReader r(body);
    const auto name_length = r.U16Be(offset);
    if (!name_length) return std::nullopt;
    const size_t fields = offset + 2 + *name_length;
    const auto data_length = r.U16Be(fields + 6);
    // The values read below are dereferenced unchecked and rely on this test; if the fields after
    // the name fit, the name fits as well.
    if (!r.Has(fields, 8) || !data_length || !r.Has(fields + 8, *data_length)) return std::nullopt;
    return Item{std::string(*r.Text(offset + 2, *name_length)), *r.U16Be(fields),
                *r.U16Be(fields + 2), *r.U16Be(fields + 4),
                std::string(*r.Text(fields + 8, *data_length))};
}

// The id check comes first, so a taken pair of ids gives kAlreadyThere whatever the type of the
// new item.
uint16_t OscarPeerList::Add(const Item& item, bool needs_authorisation) {
    if (Find(item.group_id, item.item_id) != nullptr) return kAlreadyThere;
    if (item.type == kContact) {
        const Item* group = Find(item.group_id, 0);
        if (item.group_id == 0 || item.item_id == 0 || item.name.empty() || group == nullptr ||
            !IsGroupItem(*group))
            return kInvalid;
        // Names clash only within one group: "Ann B" and "annb" cannot share a group, but may
        // stand in two different ones.
        const std::string name = NormaliseName(item.name);
        for (const Item& other : items_)
            if (other.type == kContact && other.group_id == item.group_id &&
                NormaliseName(other.name) == name)
                return kAlreadyThere;
        // The client gets past this by sending the contact again with the awaiting TLV, which
        // stores it as waiting.
        if (needs_authorisation && !HasTlv(item.data, kTlvAwaiting)) return kAuthorisationRequired;
    } else if (item.type == kGroup && (!IsGroupItem(item) || item.name.empty())) {
        // A new group needs a name, a group id other than 0 and item id 0. Types other than
        // contact and group are stored without further checks.
        return kInvalid;
    }
    items_.push_back(item);
    return kOk;
}

uint16_t OscarPeerList::Update(const Item& item) {
    Item* stored = Find(item.group_id, item.item_id);
    // The type of a stored item cannot be changed by an update.
    if (stored == nullptr || stored->type != item.type) return kNotFound;
    stored->name = item.name;
    // The data is replaced whole, not merged, so a TLV that the client leaves out is gone.
    stored->data = item.data;
    return kOk;
}

// Matches by ids and type and ignores name and data. Deleting a group leaves its contacts in the
// list.
uint16_t OscarPeerList::Delete(const Item& item) {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) {
        return i.group_id == item.group_id && i.item_id == item.item_id && i.type == item.type;
    });
    if (it == items_.end()) return kNotFound;
    items_.erase(it);
    return kOk;
}

// The name must arrive normalised, as only the stored names are normalised here. The mark is
// removed in every group that holds the contact.
void OscarPeerList::Authorised(std::string_view name) {
    for (Item& item : items_)
        if (item.type == kContact && NormaliseName(item.name) == name)
            item.data = WithoutTlv(item.data, kTlvAwaiting);
}

std::vector<std::string> OscarPeerList::Packets(size_t items_per_packet) const {
    // Groups before their contacts, so that a client can name a contact's group at once.
    std::vector<const Item*> order;
    for (int rank = 0; rank < 3; ++rank) {
        for (const Item& item : items_) {
            const int item_rank = item.type == kGroup ? 0 : item.type == kContact ? 1 : 2;
            if (item_rank == rank) order.push_back(&item);
        }
    }
    // A step of 0 would keep the loop below from ever advancing.
    const size_t per_packet = std::max<size_t>(items_per_packet, 1);
    std::vector<std::string> packets;
    for (size_t first = 0; first < order.size(); first += per_packet) {
        const size_t count = std::min(per_packet, order.size() - first);
        std::string items;
        for (size_t i = first; i < first + count; ++i) items += Encode(*order[i]);
        // Just the last packet carries a time stamp other than 0. With 120 items and 50 per
        // packet, the packets hold 50, 50 and 20.
        const bool last = first + count >= order.size();
        packets.push_back(SnacBody(
            0x13, 0x06,
            U8(0) + U16(static_cast<uint16_t>(count)) + items + U32(last ? 0x4A5B6C7Du : 0u)));
    }
    return packets;
}

std::vector<OscarPeerList::Contact> OscarPeerList::Contacts() const {
    std::vector<Contact> contacts;
    for (const Item& item : items_) {
        if (item.type != kContact) continue;
        // The group may have been deleted before its contact; the group name is then left empty.
        const Item* group = Find(item.group_id, 0);
        const auto tlvs = ReadTlvs(item.data, 0);
        const auto alias = tlvs.find(kTlvAlias);
        contacts.push_back({item.name, group != nullptr ? group->name : std::string(), item.item_id,
                            alias != tlvs.end() ? alias->second : std::string(),
                            tlvs.count(kTlvAwaiting) != 0});
    }
    return contacts;
}

std::vector<OscarPeerList::Group> OscarPeerList::Groups() const {
    std::vector<Group> groups;
    for (const Item& item : items_)
        if (IsGroupItem(item)) groups.push_back({item.group_id, item.name, Members(item.data)});
    return groups;
}

std::vector<uint16_t> OscarPeerList::MasterMembers() const {
    const Item* master = Find(0, 0);
    return master != nullptr ? Members(master->data) : std::vector<uint16_t>();
}

// Gives 0 when the item or its TLV is missing or the value is not exactly one byte.
uint8_t OscarPeerList::PrivacyMode() const {
    const Item* privacy = Find(0, kPrivacyItemId);
    if (privacy == nullptr) return 0;
    const auto tlvs = ReadTlvs(privacy->data, 0);
    const auto mode = tlvs.find(kTlvPrivacyMode);
    return mode != tlvs.end() && mode->second.size() == 1 ? static_cast<uint8_t>(mode->second[0])
                                                          : 0;
}

// A contact still waiting for authorisation does not count as watched. The name must be normalised
// by the caller.
bool OscarPeerList::Watches(std::string_view name) const {
    return std::any_of(items_.begin(), items_.end(), [&](const Item& item) {
        return item.type == kContact && NormaliseName(item.name) == name &&
               !HasTlv(item.data, kTlvAwaiting);
    });
}

// Compares the ids sorted, so their order does not matter but a repeated or missing id does. An
// empty result means that both records agree.
std::string OscarPeerList::CheckMembers() const {
    std::string problems;
    std::vector<uint16_t> group_ids;
    for (const Group& group : Groups()) {
        group_ids.push_back(group.id);
        std::vector<uint16_t> contacts;
        for (const Item& item : items_)
            if (item.type == kContact && item.group_id == group.id)
                contacts.push_back(item.item_id);
        if (Sorted(group.members) != Sorted(contacts))
            problems += "group " + group.name + " lists other members than it holds; ";
    }
    if (Sorted(MasterMembers()) != Sorted(group_ids))
        problems += "the master group lists other groups; ";
    return problems;
}

}  // namespace quillo::peers
