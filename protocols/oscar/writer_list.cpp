// CAIMWriter: requests that read and change the server-side contact list.
#include <string>
#include <vector>

#include "core/bytes/byte_writer.h"
#include "core/session/list_bounds.h"
#include "protocols/oscar/caim_writer.h"

namespace quillo::oscar {
namespace {

// New item and group ids are drawn from the values this mask admits.
constexpr uint16_t kIdMask = 0x03E8;

// Every non-zero value the mask admits.
std::vector<uint16_t> MaskValues() {
    // Subtracting one and masking walks the mask's sub-values in falling order: 1000, 992, 968 and
    // so on down to 8, then 0 ends the loop. The mask has six bits set, so 63 values come out.
    std::vector<uint16_t> values;
    for (uint16_t v = kIdMask;; v = static_cast<uint16_t>((v - 1) & kIdMask)) {
        if (v == 0) break;
        values.push_back(v);
    }
    return values;
}

// TLV 0x00C8: the ids of a group's members (or of the master group's groups).
std::string MemberListTlv(const ByteWriter& ids) {
    ByteWriter tlv;
    tlv.U16Be(0x00C8).U16Be(static_cast<uint16_t>(ids.size())).Bytes(ids.bytes());
    return std::string(tlv.view());
}

}  // namespace

const ContactRecord* CAIMWriter::FirstGroup(
    const std::function<bool(const ContactRecord&)>& match) const {
    const ContactRecord* found = nullptr;
    groups_.ForEach([&](const ContactRecord& g) {
        if (found == nullptr && match(g)) found = &g;
    });
    return found;
}

const ContactRecord* CAIMWriter::FindGroup(StrView8 ref) const {
    return FirstGroup([&](const ContactRecord& g) { return g.ref.Equals(ref); });
}

const ContactRecord* CAIMWriter::FindGroupByName(StrView8 name) const {
    // An empty name matches whichever group is stored first, so null then means that groups_ is
    // empty.
    return FirstGroup(
        [&](const ContactRecord& g) { return name.IsEmpty() || g.group.Equals(name); });
}

bool CAIMWriter::AddGroupOnce(const ContactRecord& group) {
    // The ref is the key: a known one counts as success even when the list is full, and the stored
    // record keeps its old name.
    if (FindGroup(group.ref) != nullptr) return true;
    if (groups_.Count() >= kMaxGroupsPerService) return false;
    groups_.Add(group);
    return true;
}

std::optional<uint16_t> CAIMWriter::NewItemId(const ContactArray& contacts) {
    std::vector<uint16_t> free;
    for (uint16_t v : MaskValues()) {
        bool taken = false;
        const std::string text = std::to_string(v);
        contacts.ForEach([&](const ContactRecord& c) {
            // Ids are compared as decimal text within this service only. The group plays no part,
            // so an id used in one group is taken for the others.
            taken = taken || (c.protocol == service_ && c.item_id.Sv() == text);
        });
        if (!taken) free.push_back(v);
    }
    // With all 63 values taken there is nothing to draw, and the modulo below would divide by
    // zero.
    if (free.empty()) return std::nullopt;
    return free[Random() % free.size()];
}

std::optional<uint16_t> CAIMWriter::NewGroupId() {
    // Same values as for items, but checked against the refs in groups_ alone, so a group and a
    // contact may share a number.
    std::vector<uint16_t> free;
    for (uint16_t v : MaskValues())
        if (FindGroup(std::to_string(v)) == nullptr) free.push_back(v);
    if (free.empty()) return std::nullopt;
    return free[Random() % free.size()];
}

void CAIMWriter::SendItem(uint16_t subtype, uint32_t request_id, const SsiItem& item) {
    // The 10 is five 16-bit fields: two lengths, group id, item id and type. A 4-byte name with 8
    // bytes of data makes 22.
    OscarFrame frame =
        OscarFrame::Snac(0x13, subtype, request_id, 10 + item.name.size() + item.data.size());
    frame.U16(static_cast<uint16_t>(item.name.size())).Text(item.name);
    frame.U16(item.group_id).U16(item.item_id).U16(item.type);
    frame.U16(static_cast<uint16_t>(item.data.size())).Text(item.data);
    Send(frame);
}

// Opens a group of list changes on the server; SendEditEnd closes it, so the item requests belong
// between the two.
void CAIMWriter::SendEditStart() {
    OscarFrame frame = OscarFrame::Snac(0x13, 0x11, 0x11);
    Send(frame);
}

void CAIMWriter::SendEditEnd() {
    OscarFrame frame = OscarFrame::Snac(0x13, 0x12, 0x12);
    Send(frame);
}

void CAIMWriter::SendAddItem(const SsiItem& item) { SendItem(0x08, kAddItemRequestId, item); }

void CAIMWriter::SendUpdateItem(uint32_t request_id, const SsiItem& item) {
    SendItem(0x09, request_id, item);
}

void CAIMWriter::SendDeleteItem(const SsiItem& item) { SendItem(0x0A, kDeleteItemRequestId, item); }

void CAIMWriter::SendClientSideAdd(StrView8 id) {
    OscarFrame frame = OscarFrame::Snac(0x03, 0x04, 0);
    frame.ShortString(id.Sv());
    Send(frame);
}

void CAIMWriter::SendAuthorisationRequest(StrView8 id) {
    constexpr std::string_view kReason = "Please, add me.";
    OscarFrame frame = OscarFrame::Snac(0x13, 0x18, 0x18);
    frame.ShortString(id.Sv()).U16(static_cast<uint16_t>(kReason.size())).Text(kReason).U16(0);
    Send(frame);
}

void CAIMWriter::SendAuthorisationAnswer(StrView8 id, bool grant) {
    OscarFrame frame = OscarFrame::Snac(0x13, 0x1A, 0x1A);
    frame.ShortString(id.Sv()).U8(grant ? 1 : 0).U16(0).U16(0);
    Send(frame);
}

// The update carries the group's whole member list, so it is rebuilt from contacts each time.
// added is skipped in the loop and appended once at the end, whether or not contacts already holds
// it. With items 8 and 40 in the group, 40 removed and 32 added, the ids sent are 8, 32.
bool CAIMWriter::SendGroupMembers(StrView8 ref, const ContactArray& contacts,
                                  const ContactRecord* added, const ContactRecord* removed) {
    const ContactRecord* group = FindGroup(ref);
    if (group == nullptr) return false;
    bool list_filled = removed != nullptr;
    ByteWriter members;
    const auto is = [](const ContactRecord* a, const ContactRecord& b) {
        return a != nullptr && a->id.Equals(b.id);
    };
    contacts.ForEach([&](const ContactRecord& c) {
        if (c.protocol != service_) return;
        list_filled = true;
        if (!c.ref.Equals(ref) || is(added, c) || is(removed, c)) return;
        members.U16Be(static_cast<uint16_t>(c.item_id.ParseDecimal()));
    });
    // Without a contact of this service or a removal, the list may not be filled yet; sending
    // would replace the group's members with the added one or none.
    if (!list_filled) return false;
    if (added != nullptr) members.U16Be(static_cast<uint16_t>(added->item_id.ParseDecimal()));
    SsiItem item;
    item.name = group->group.ToStd();
    item.group_id = static_cast<uint16_t>(ref.ParseDecimal());
    item.type = kItemGroup;
    item.data = MemberListTlv(members);
    SendUpdateItem(kMembersRequestId, item);
    return true;
}

// The master group is the group item that gets no name or ids here. Its data lists the refs in
// groups_ as they stand, so a new group must pass AddGroupOnce first.
void CAIMWriter::SendMasterGroup() {
    ByteWriter ids;
    groups_.ForEach(
        [&](const ContactRecord& g) { ids.U16Be(static_cast<uint16_t>(g.ref.ParseDecimal())); });
    SsiItem item;
    item.type = kItemGroup;
    item.data = MemberListTlv(ids);
    SendUpdateItem(kMasterGroupRequestId, item);
}

}  // namespace quillo::oscar
