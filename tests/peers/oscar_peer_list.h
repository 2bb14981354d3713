// One account's server-side list as the scripted OSCAR service keeps it: a store of items keyed
// by group id and item id (the master group, groups, contacts and the privacy item), the change
// requests applied to it with the service's result codes, and the list packets sent after
// sign-on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::peers {

class OscarPeerList {
  public:
    // Result codes of a change (SNAC 0x13, 0x0E).
    static constexpr uint16_t kOk = 0x0000;
    static constexpr uint16_t kNotFound = 0x0002;
    static constexpr uint16_t kAlreadyThere = 0x0003;
    static constexpr uint16_t kInvalid = 0x000A;
    static constexpr uint16_t kAuthorisationRequired = 0x000E;

    static constexpr uint16_t kContact = 0;
    static constexpr uint16_t kGroup = 1;
    static constexpr uint16_t kPrivacy = 4;
    static constexpr uint16_t kPrivacyItemId = 0x1F2E;

    struct Item {
        std::string name;
        uint16_t group_id = 0;
        uint16_t item_id = 0;
        uint16_t type = 0;
        std::string data;  // the item's TLVs
    };
    // A contact as a test reads it back.
    struct Contact {
        std::string name;
        std::string group;
        uint16_t item_id = 0;
        std::string alias;      // TLV 0x0131
        bool awaiting = false;  // TLV 0x0066
    };
    struct Group {
        uint16_t id = 0;
        std::string name;
        std::vector<uint16_t> members;  // TLV 0x00C8 as stored
    };

    // The master group and the privacy item (visible).
    OscarPeerList();

    // Test set-up: a group (the next free id; the master group lists it) and a contact in it
    // (the next free item id; the group lists it). Returns the new id.
    uint16_t AddGroup(std::string_view name);
    uint16_t AddContact(std::string_view group, std::string_view name, std::string_view alias = {},
                        bool awaiting = false);

    // One item of a change request at offset of a SNAC body; none when it does not fit.
    static std::optional<Item> ParseItem(std::string_view body, size_t offset);
    // The change requests. needs_authorisation: the contact named by an added item only lets
    // the account list it with the waiting mark (TLV 0x0066).
    uint16_t Add(const Item& item, bool needs_authorisation);
    uint16_t Update(const Item& item);
    uint16_t Delete(const Item& item);
    // A contact granted the account's request: its waiting mark goes.
    void Authorised(std::string_view name);

    // Bodies of the list packets (SNAC 0x13, 0x06), at most items_per_packet items each; only
    // the last one ends in a non-zero time stamp.
    std::vector<std::string> Packets(size_t items_per_packet) const;

    std::vector<Contact> Contacts() const;
    std::vector<Group> Groups() const;  // without the master group
    std::vector<uint16_t> MasterMembers() const;
    uint8_t PrivacyMode() const;
    // Whether a contact item with that (normalised) name stands in the list without the waiting
    // mark: the account sees the contact's presence.
    bool Watches(std::string_view name) const;
    // Empty when every group's member list names exactly its contacts and the master group
    // exactly the groups; otherwise what is out of step.
    std::string CheckMembers() const;

  private:
    Item* Find(uint16_t group_id, uint16_t item_id);
    const Item* Find(uint16_t group_id, uint16_t item_id) const;
    const Item* FindGroup(std::string_view name) const;
    uint16_t FreeGroupId() const;
    uint16_t FreeItemId() const;
    void AddMember(uint16_t group_id, uint16_t member);

    std::vector<Item> items_;
};

}  // namespace quillo::peers
