/*
 * Keeps the account's lists, groups and contact GUIDs in step with the server. A user command
 * sends a line through the sink but leaves the lists alone; they change when download lines or
 * replies arrive, so a lookup in between still sees the old state. An FL add spans several calls:
 * Add remembers the record in pending_add_, then OnAddReply recognises it by id, stores its GUID
 * and may send a second ADC to file it in its group. Removing or renaming an FL entry depends on
 * the GUID kept for it.
 */
#include "protocols/msn/msn_contact_lists.h"

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/msn/msn_text.h"

namespace quillo::msn {

// The record is reset before the id is checked, so it holds no earlier data even on false. The id
// doubles as the name until the caller reads a better one.
bool MsnContactLists::ContactFromWire(StrView8 id, ContactRecord& contact) const {
    contact = ContactRecord(kMsn);
    if (!sink_.TakeWhole(id, contact.id, "MSN contact id")) return false;
    contact.name = id;
    return true;
}

MsnContactLists::MsnContactLists(MsnListSink& sink) : sink_(sink), pending_add_(kMsn) {}

StrView8 MsnContactLists::ListName(MsnList list) {
    switch (list) {
        case MsnList::kForward:
            return "FL";
        case MsnList::kAllow:
            return "AL";
        case MsnList::kBlock:
            return "BL";
        case MsnList::kReverse:
            return "RL";
    }
    return "";
}

// list is written only on a match, so callers must return on false before using it.
bool MsnContactLists::ListFromName(StrView8 name, MsnList& list) {
    for (MsnList l : {MsnList::kForward, MsnList::kAllow, MsnList::kBlock, MsnList::kReverse}) {
        if (ListName(l).Equals(name)) {
            list = l;
            return true;
        }
    }
    return false;
}

bool MsnContactLists::Contains(MsnList list, StrView8 id) const {
    for (const ContactRecord& c : lists_[Index(list)])
        if (c.id.Equals(id)) return true;
    return false;
}

// The pointer leads into groups_ and holds until a group is added or the lists are cleared.
const ContactRecord* MsnContactLists::FindGroup(StrView8 group_id) const {
    for (const ContactRecord& g : groups_)
        if (g.ref.Equals(group_id)) return &g;
    return nullptr;
}

const ContactRecord* MsnContactLists::FindGroupByName(StrView8 name) const {
    for (const ContactRecord& g : groups_)
        if (g.group.Equals(name)) return &g;
    return nullptr;
}

const MsnGuidEntry* MsnContactLists::FindGuid(StrView8 guid) const {
    for (const MsnGuidEntry& e : guids_)
        if (e.guid.EqualsNoCase(guid)) return &e;
    return nullptr;
}

// The view leads into guids_: use it before the next KeepGuid, whose push_back may move the
// entries.
StrView8 MsnContactLists::GuidOf(StrView8 id) const {
    for (const MsnGuidEntry& e : guids_)
        if (e.id.EqualsNoCase(id)) return e.guid;
    return StrView8();
}

void MsnContactLists::KeepGuid(StrView8 id, StrView8 guid) {
    // At the limit the GUID is dropped without a report; the contact itself may still be listed.
    if (guids_.size() >= static_cast<size_t>(kMaxEntries)) return;
    MsnGuidEntry entry;
    entry.id = id;
    entry.guid = guid;
    guids_.push_back(entry);
}

bool MsnContactLists::KeepGroup(const ContactRecord& group) {
    if (groups_.size() >= static_cast<size_t>(kMaxGroups)) {
        sink_.OnListCut(ListCutReport::Cut::kGroups);
        return false;
    }
    groups_.push_back(group);
    return true;
}

void MsnContactLists::AppendOnce(MsnList list, const ContactRecord& contact) {
    if (!Contains(list, contact.id)) ListOf(list).push_back(contact);
}

void MsnContactLists::Erase(MsnList list, StrView8 id) {
    auto& entries = ListOf(list);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->id.Equals(id)) {
            entries.erase(it);
            // The erase has invalidated the iterator, so the loop must end here.
            return;
        }
    }
}

void MsnContactLists::FileUnder(ContactRecord& contact, StrView8 group_id) const {
    if (!sink_.TakeWhole(group_id, contact.ref, "MSN group id")) return;
    const ContactRecord* group = FindGroup(contact.ref);
    // contact.ref already holds the id, so an unknown group still shows something the user can
    // tell apart.
    contact.group = group != nullptr ? StrView8(group->group) : StrView8(contact.ref);
}

void MsnContactLists::CopyGroups(ContactArray& out) const {
    for (const ContactRecord& g : groups_) out.Add(g);
}

void MsnContactLists::ClearLists() {
    for (auto& list : lists_) list.clear();
    groups_.clear();
}

bool MsnContactLists::IsPendingAdd(int64_t transaction_id) const {
    // The stored id is -1 before the first FL add and after one that was not sent; the first test
    // keeps a transaction id of -1 from matching then.
    return pending_add_id_ >= 0 && pending_add_id_ == transaction_id;
}

// Sends nothing for a contact the list already holds. For AL and the id ann the parameters are "AL
// N=ann"; FL also carries the encoded name, with the id standing in for an empty one.
void MsnContactLists::Add(MsnList list, const ContactRecord& contact) {
    if (!FitsOnLine(contact.id) || Contains(list, contact.id)) return;
    StrBuf8<1024> parameters;
    parameters.Append(ListName(list));
    parameters.Append(" N=");
    parameters.Append(contact.id);
    if (list == MsnList::kForward) {
        StrBuf8<kParameterCapacity> name;
        EncodeName(contact.name.IsEmpty() ? StrView8(contact.id) : StrView8(contact.name), name);
        parameters.Append(" F=");
        parameters.Append(name);
    }
    const StrBuf8<kParameterCapacity> cut(parameters);
    const int32_t id = sink_.SendListCommand("ADC", cut);
    // Only the latest FL add is remembered. OnAddReply takes the name and the wanted group from
    // this record, and an id of -1 (not sent) keeps IsPendingAdd false.
    if (list == MsnList::kForward) {
        pending_add_ = contact;
        pending_add_.protocol = kMsn;
        pending_add_id_ = id;
    }
}

void MsnContactLists::Remove(MsnList list, const ContactRecord& contact) {
    if (!Contains(list, contact.id)) return;
    // FL entries are addressed by GUID, the others by contact id. The entry itself stays until
    // OnRemoveReply handles the server's answer.
    const StrView8 key = list == MsnList::kForward ? GuidOf(contact.id) : StrView8(contact.id);
    if (!FitsOnLine(key)) return;
    StrBuf8<kParameterCapacity> parameters;
    parameters.Append(ListName(list));
    parameters.AppendChar(' ');
    parameters.Append(key);
    sink_.SendListCommand("REM", parameters);
}

void MsnContactLists::AddContact(const ContactRecord& contact) {
    ContactRecord copy(contact);
    // The user names a group; the server wants its id.
    if (copy.ref.IsEmpty() && !copy.group.IsEmpty()) {
        // An unknown group name leaves ref empty, and OnAddReply then sends no group command.
        if (const ContactRecord* group = FindGroupByName(copy.group)) copy.ref = group->ref;
    }
    Add(MsnList::kForward, copy);
    if (!Contains(MsnList::kBlock, contact.id)) Add(MsnList::kAllow, contact);
}

// AL and BL are not touched, so a blocked contact stays blocked after leaving FL.
void MsnContactLists::RemoveContact(const ContactRecord& contact) {
    Remove(MsnList::kForward, contact);
}

// With the GUID u1 and a name encoded as Ann the parameters are "u1 MFN Ann". The new name is
// announced by OnRenamed once the server answers.
void MsnContactLists::RenameContact(const ContactRecord& contact) {
    const StrView8 guid = GuidOf(contact.id);
    if (!FitsOnLine(guid)) return;
    StrBuf8<kParameterCapacity> name;
    EncodeName(contact.name, name);
    StrBuf8<1024> parameters;
    parameters.Append(guid);
    parameters.Append(" MFN ");
    parameters.Append(name);
    sink_.SendListCommand("SBP", parameters);
}

// The group's id comes from the server, so OnGroupAdded stores the group, not this method.
void MsnContactLists::AddGroup(const ContactRecord& group) {
    StrBuf8<kGroupNameCapacity> name;
    EncodeName(group.group, name);
    if (name.IsEmpty()) return;
    sink_.SendListCommand("ADG", name);
}

// Each step checks its own list, so a contact already on BL and absent from AL causes no command.
void MsnContactLists::BlockContact(const ContactRecord& contact) {
    Remove(MsnList::kAllow, contact);
    Add(MsnList::kBlock, contact);
}

void MsnContactLists::UnblockContact(const ContactRecord& contact) {
    Remove(MsnList::kBlock, contact);
    Add(MsnList::kAllow, contact);
}

void MsnContactLists::AnswerAuthorisation(const ContactRecord& contact) {
    if (contact.code == ImEvent::AuthorisationGrant)
        Add(MsnList::kAllow, contact);
    else if (contact.code == ImEvent::AuthorisationDeny)
        Add(MsnList::kBlock, contact);
}

// Groups of the download are stored without an event, unlike those of OnGroupAdded. FileUnder
// knows a group's name only if its line came before the contact's.
void MsnContactLists::OnGroupLine(const MsnLineReader& line) {
    ContactRecord group(kMsn);
    DecodeName(line.Token(1), group.group);
    if (!sink_.TakeWhole(line.Token(2), group.ref, "MSN group id")) return;
    KeepGroup(group);
}

// F and C are optional, so next moves on only past fields that are there. In "LST N=ann F=Ann C=u1
// 11 g1,g2" the membership is token 4 and the groups token 5; in "LST N=ann 8" the membership is
// token 2.
void MsnContactLists::OnContactLine(const MsnLineReader& line) {
    StrView8 value;
    if (!FieldValue(line.Token(1), "N", value) || value.IsEmpty()) return;
    ContactRecord contact(kMsn);
    if (!ContactFromWire(value, contact)) return;
    int32_t next = 2;
    if (FieldValue(line.Token(next), "F", value)) {
        DecodeName(value, contact.name);
        ++next;
    }
    StrView8 guid;
    if (FieldValue(line.Token(next), "C", guid)) ++next;
    const int64_t parsed = ParseCount(line.Token(next++));
    // A missing or garbled membership counts as none: the contact enters no list and raises no
    // event.
    const int64_t membership = parsed < 0 ? 0 : parsed;
    const StrView8 groups = line.Token(next);

    // Tested for all the contact's lists before anything is stored, so a full list drops the
    // contact whole instead of leaving it on some lists only. The bit of a list is 1 shifted by
    // its enum value, so the order of MsnList must not change.
    for (MsnList list : {MsnList::kForward, MsnList::kAllow, MsnList::kBlock, MsnList::kReverse}) {
        if ((membership & (int64_t{1} << Index(list))) && IsFull(list)) {
            sink_.OnListCut(ListCutReport::Cut::kContacts);
            return;
        }
    }
    StrBuf8<kGuidCapacity> whole_guid;
    if (!guid.IsEmpty() && sink_.TakeWhole(guid, whole_guid, "MSN contact GUID"))
        KeepGuid(contact.id, whole_guid);
    if (!groups.IsEmpty()) {
        // A record has room for one group, so "g1,g2" files the contact under g1.
        const int32_t comma = groups.FindChar(',');
        FileUnder(contact, comma < 0 ? groups : groups.Left(comma));
    }
    // BL and AL come first because they set the blocked flag that the FL and RL copies and the
    // events carry. Membership 5 (4 + 1) stores the contact in BL and FL, both with blocked set to
    // 1.
    if (membership & 4) {
        contact.blocked = 1;
        ListOf(MsnList::kBlock).push_back(contact);
    }
    if (membership & 2) {
        contact.blocked = 0;
        ListOf(MsnList::kAllow).push_back(contact);
    }
    if (membership & 1) ListOf(MsnList::kForward).push_back(contact);
    if (membership & 8) ListOf(MsnList::kReverse).push_back(contact);

    // On RL but neither allowed nor blocked means the user has yet to decide: 8 and 9 ask, 11 (8 +
    // 2 + 1) does not. The sink may change the record it is given, so it gets a copy.
    if ((membership & 8) && !(membership & 6)) {
        ContactRecord request(contact);
        sink_.PostContact(request, ImEvent::AuthorisationRequest);
    }
    if (membership & 1) sink_.PostContact(contact, ImEvent::ContactAdded);
}

void MsnContactLists::OnAddReply(const MsnLineReader& line) {
    MsnList list;
    // The shortest reply names the list and one field: "ADC 9 AL N=someone".
    if (line.TokenCount() < 4 || !ListFromName(line.Token(2), list)) return;
    StrView8 value;
    int32_t next = 3;
    const bool named = FieldValue(line.Token(next), "N", value);
    // Starting from the pending record keeps the name and group chosen by the user when the reply
    // is for that add, or when it has no N field.
    ContactRecord contact(pending_add_);
    if (named) {
        ++next;
        // A server-initiated add (someone put the user on their list) is not the pending add.
        if (!value.Equals(pending_add_.id) && !ContactFromWire(value, contact)) return;
        if (!sink_.TakeWhole(value, contact.id, "MSN contact id")) return;
        if (FieldValue(line.Token(next), "F", value)) {
            DecodeName(value, contact.name);
            ++next;
        }
    }
    // A contact already listed passes even when the list is full, since AppendOnce will not add it
    // again.
    if (IsFull(list) && !Contains(list, contact.id)) {
        sink_.OnListCut(ListCutReport::Cut::kContacts);
        return;
    }
    const bool own_add = contact.id.Equals(pending_add_.id);
    bool add_to_group = false;
    if (list == MsnList::kForward) {
        if (named && FieldValue(line.Token(next), "C", value) &&
            sink_.TakeWhole(value, last_guid_, "MSN contact GUID")) {
            // Kept at once, so that the contact can be removed or renamed before the next download.
            if (GuidOf(contact.id).IsEmpty()) KeepGuid(contact.id, last_guid_);
        }
        if (!named && GuidOf(pending_add_.id).IsEmpty()) KeepGuid(pending_add_.id, last_guid_);
        // Asking for a named reply ends the exchange. If ann was added with group g7, "ADC 9 FL
        // N=ann C=u1" makes the code below send "FL C=u1 g7"; the answer to that has no N field
        // and so triggers no further command.
        add_to_group = named && own_add && !pending_add_.ref.IsEmpty();
    }
    if (add_to_group) {
        const StrBuf8<50> group_id(pending_add_.ref);
        FileUnder(contact, group_id);
        if (FitsOnLine(last_guid_) && FitsOnLine(group_id)) {
            StrBuf8<kParameterCapacity> parameters;
            parameters.Append("FL C=");
            parameters.Append(last_guid_);
            parameters.AppendChar(' ');
            parameters.Append(group_id);
            sink_.SendListCommand("ADC", parameters);
        }
    }
    ImEvent code = ImEvent::None;
    switch (list) {
        case MsnList::kForward:
            code = ImEvent::ContactAdded;
            break;
        case MsnList::kBlock:
            contact.blocked = 1;
            code = ImEvent::ContactBlocked;
            break;
        case MsnList::kAllow:
            contact.blocked = 0;
            code = ImEvent::ContactAllowed;
            break;
        case MsnList::kReverse:
            // Someone the user has blocked raises no request by adding the user.
            if (!Contains(MsnList::kBlock, contact.id)) code = ImEvent::AuthorisationRequest;
            break;
    }
    // Stored after the switch so that the list entry carries the blocked flag set there.
    AppendOnce(list, contact);
    if (code != ImEvent::None) sink_.PostContact(contact, code);
}

// Token 3 is a contact id for AL, BL and RL, but a GUID for FL, which must first be turned into an
// id. Only an FL removal is reported.
void MsnContactLists::OnRemoveReply(const MsnLineReader& line) {
    MsnList list;
    if (!ListFromName(line.Token(2), list)) return;
    const StrView8 key = line.Token(3);
    if (list != MsnList::kForward) {
        Erase(list, key);
        return;
    }
    const MsnGuidEntry* entry = FindGuid(key);
    if (entry == nullptr) return;
    auto& entries = ListOf(MsnList::kForward);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it->id.Equals(entry->id)) continue;
        // Copied because the erase destroys the entry, while the event goes out afterwards, when
        // the list no longer holds the contact.
        ContactRecord removed(*it);
        entries.erase(it);
        sink_.PostContact(removed, ImEvent::ContactRemoved);
        return;
    }
}

void MsnContactLists::OnGroupAdded(const MsnLineReader& line) {
    ContactRecord group(kMsn);
    if (!sink_.TakeWhole(line.Token(4), group.ref, "MSN group id")) return;
    DecodeName(line.Token(5), group.group);
    // A group refused for lack of room is not announced, so each group reported here can also be
    // found in groups_.
    if (KeepGroup(group)) sink_.PostContact(group, ImEvent::GroupAdded);
}

// The reply names the contact by GUID only, so the id comes from guids_; an unknown GUID is
// ignored.
void MsnContactLists::OnRenamed(const MsnLineReader& line) {
    if (line.TokenCount() < 5) return;
    const MsnGuidEntry* entry = FindGuid(line.Token(2));
    if (entry == nullptr) return;
    ContactRecord contact(kMsn);
    contact.id = entry->id;
    DecodeName(line.Token(4), contact.name);
    sink_.PostContact(contact, ImEvent::ContactRenamed);
}

}  // namespace quillo::msn
