// CAIMReader: the server-side contact list as it arrives after sign-on.
#include <algorithm>
#include <array>
#include <optional>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/caim_reader.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/oscar_session.h"
#include "protocols/oscar/oscar_text.h"

namespace quillo::oscar {
namespace {

// A list packet this short, or one ending in a non-zero time stamp, is the last one.
constexpr size_t kShortestOpenListPacket = 25;

// Bytes 1..12 of the privacy item: name length 0, group 0, any item id, type 4, data length 5,
// TLV 0x00CA of length 1. Positions 3 and 4 (the item id) match anything.
std::optional<uint16_t> FindPrivacyItemId(const ByteReader& body) {
    constexpr std::array<int, 12> kPattern = {0x00, 0x00, -1,   -1,   0x00, 0x04,
                                              0x00, 0x05, 0x00, 0xCA, 0x00, 0x01};
    const auto bytes = body.bytes();
    for (size_t i = 0; i + 1 + kPattern.size() <= bytes.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < kPattern.size() && match; ++k)
            match = kPattern[k] < 0 || bytes[i + 1 + k] == kPattern[k];
        if (match) return body.U16Be(i + 3);
    }
    return std::nullopt;
}

// SNAC flag of a reply that more replies to the same request follow.
constexpr uint16_t kSnacMoreFollows = 0x0001;

bool MoreFollow(const ByteReader& body) {
    return (body.U16Be(4).value_or(0) & kSnacMoreFollows) != 0;
}

// flagged_before: an earlier packet of this list said that more follow. Such a server marks every
// packet but the last, so the first unmarked one ends the list even when its time stamp is zero
// (a list that was never changed).
bool IsLastListPacket(const ByteReader& body, bool flagged_before) {
    if (body.size() < kShortestOpenListPacket) return true;
    if (flagged_before && !MoreFollow(body)) return true;
    const auto tail = body.U32Be(body.size() - 4);
    return tail && *tail != 0;
}

}  // namespace

void CAIMReader::OnContactList(const ByteReader& body) {
    if (writer().privacy_item_id() == 0) {
        if (const auto id = FindPrivacyItemId(body)) writer().SetPrivacyItemId(*id);
    }
    // The closing sequence goes out once per sign-on, on the packet that completes the list; a
    // list the server sends again after it only brings its items.
    const bool completes =
        phase_ == SignOnStep::kContactList && IsLastListPacket(body, list_flagged_more_);
    list_flagged_more_ = list_flagged_more_ || MoreFollow(body);
    ReadListItems(body);
    // The reports of the items may have ended the sign-on.
    if (completes && phase_ == SignOnStep::kContactList) {
        session_.EndLoginExchange();
        FinishSignOn();
    }
}

// The server's answer that the list has not changed since the date the client named: a server
// may send it for a list that was never changed at all. There are no items; the list is complete.
void CAIMReader::OnListUnchanged(const ByteReader&) { FinishSignOn(); }

std::optional<size_t> CAIMReader::ParseItem(const ByteReader& body, size_t a) {
    ResetContact(contact_);
    const auto n = body.U16Be(a);
    if (!n) return std::nullopt;
    const StrView8 name = *n > 0 && *n < 80 ? CopyBytes(body, a + 2, *n) : StrView8();
    const size_t a2 = a + 2 + *n;
    const auto group_id = body.U16Be(a2);
    const auto item_id = body.U16Be(a2 + 2);
    const auto type = body.U16Be(a2 + 4);
    const auto data_length = body.U16Be(a2 + 6);
    if (!group_id || !item_id || !type || !data_length || !body.Has(a2 + 8, *data_length))
        return std::nullopt;
    if (*item_id != 0) contact_.item_type = *type;
    contact_.ref.SetDecimal(*group_id);
    const ContactRecord* group = writer().FindGroup(contact_.ref);
    const size_t size = *data_length + *n + 10u;
    if (*item_id == 0 && *type == kItemGroup) {
        contact_.item_type = kItemGroup;
        contact_.group.Assign(group != nullptr ? StrView8(group->group) : name);
        contact_.item_kind = kItemKindGroup;
        return size;
    }
    if (name.IsEmpty()) return size;
    contact_.id.Assign(name);
    contact_.name.Assign(name);
    if (group != nullptr) contact_.group.Assign(group->group);
    contact_.item_id.SetDecimal(*item_id);
    contact_.item_kind = kItemKindContact;
    contact_.authorised = 1;
    const size_t end = a2 + 8 + *data_length;
    size_t t = a2 + 8;
    // Every TLV whose header fits, the empty ones at the very end included (the waiting mark
    // 0x0066 is often the last one).
    while (t + 4 <= end) {
        const uint16_t tlv_type = body.U16Be(t).value_or(0);
        const uint16_t tlv_length = body.U16Be(t + 2).value_or(0);
        if (tlv_type == 0x0066) contact_.authorised = 0;
        if (tlv_type == 0x0131 && tlv_length >= 1 && tlv_length < 200 && t + 4 + tlv_length <= end)
            contact_.name.Assign(CopyBytes(body, t + 4, tlv_length));
        t += tlv_length + 4u;
    }
    return size;
}

void CAIMReader::ReadListItems(const ByteReader& body) {
    // The packet's item count (groups and other items included) bounds its contacts.
    session_.ExpectContacts(body.U16Be(11).value_or(0));
    size_t position = 13;
    while (body.size() >= 4 && position < body.size() - 4) {
        const auto size = ParseItem(body, position);
        if (!size) {
            position += body.Has(position + 4, 0) ? body.U16Be(position + 2).value_or(0) + 2u : 2u;
            continue;
        }
        position += *size;
        if (contact_.item_kind == kItemKindContact && contact_.item_type == kItemContact) {
            const std::string id = NormaliseScreenName(contact_.id.Sv());
            contact_.id.Assign(id);
            contact_.status = kStatusOffline;
            contact_.code = ImEvent::ContactAdded;
            if (id != "wsjonline") session_.Raise(contact_);
        } else if (contact_.item_kind == kItemKindGroup && contact_.item_type == kItemGroup &&
                   !contact_.group.IsEmpty()) {
            if (!writer().AddGroupOnce(contact_)) {
                session_.ReportListCut(ListCutReport::Cut::kGroups);
                continue;
            }
            contact_.code = ImEvent::ListGroupFound;
            session_.Raise(contact_);
        }
    }
}

}  // namespace quillo::oscar
