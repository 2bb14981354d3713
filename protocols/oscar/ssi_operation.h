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

// Request ids of the list's change requests. The server's result (0x13, 0x0E) carries the id of
// the request it answers, so a result is only taken by the change that sent that request.
constexpr uint32_t kAddItemRequestId = 0x00000008;
constexpr uint32_t kRenameRequestId = 0x00020009;
constexpr uint32_t kDeleteItemRequestId = 0x0002000A;
constexpr uint32_t kMembersRequestId = 0x00030009;
constexpr uint32_t kMasterGroupRequestId = 0x00050009;

// A change of the server-side list: which one, how far it got, the contact or group it is about
// (an owned copy), and the request id of the request whose result it waits for.
struct SsiOperation {
    enum Kind : int32_t { kAddContact = 1, kRemoveContact = 2, kRenameContact = 3, kAddGroup = 4 };
    Kind kind;
    ListChangePhase phase = ListChangePhase::kItemSent;
    ContactRecord record;
    uint32_t request_id = 0;
};

}  // namespace quillo::oscar
