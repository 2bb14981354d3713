// Server-side list items and the one list change in flight.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/contact_record.h"

namespace quillo::oscar {

// One item of the server-side list as a change request carries it.
struct SsiItem {
    std::string name;
    uint16_t group_id = 0;
    uint16_t item_id = 0;
    uint16_t type = 0;  // 0 contact, 1 group, 4 privacy settings
    std::string data;   // the item's TLVs
};

constexpr uint16_t kItemContact = 0;
constexpr uint16_t kItemGroup = 1;
constexpr uint16_t kItemPrivacy = 4;

// ContactRecord::item_kind of what a list item describes.
constexpr int32_t kItemKindContact = 1;
constexpr int32_t kItemKindGroup = 3;

// How far a change of the server-side list got: the request whose result it waits for.
enum class ListChangePhase : int8_t {
    kItemSent,            // the item's add, update or delete
    kMembersSent,         // the update of the group's member ids
    kWaitingItemSent,     // ICQ, a contact that needs authorisation: its item with the waiting mark
    kWaitingMembersSent,  // ... and then the group's member ids with it
    kMasterGroupSent,     // a new group: the update of the master group's group ids
};

// A change of the server-side list: which one, how far it got, and the contact or group it is
// about (an owned copy).
struct SsiOperation {
    enum Kind : int32_t { kAddContact = 1, kRemoveContact = 2, kRenameContact = 3, kAddGroup = 4 };
    Kind kind;
    ListChangePhase phase = ListChangePhase::kItemSent;
    ContactRecord record;
};

}  // namespace quillo::oscar
