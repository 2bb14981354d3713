// OscarSession: the commands that change the server-side list and answer authorisation.
#include "core/bytes/byte_writer.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/oscar_session.h"
#include "protocols/oscar/oscar_text.h"

namespace quillo::oscar {

// Turns a record into a list item. The group number comes from ref and the item number from
// item_id, both decimal text cut to 16 bits, so a caller must have filled them in first. Only for
// ICQ does the item carry data; otherwise data stays empty.
SsiItem OscarSession::ContactItem(const ContactRecord& contact, bool awaiting_authorisation) const {
    SsiItem item;
    item.name = contact.id.ToStd();
    item.group_id = static_cast<uint16_t>(contact.ref.ParseDecimal());
    item.item_id = static_cast<uint16_t>(contact.item_id.ParseDecimal());
    item.type = kItemContact;
    if (service() == kIcq) {
        ByteWriter data;
        // The display name as a TLV: type, length in bytes, text. The name "Bob" gives 01 31 00 03
        // 42 6F 62.
        data.U16Be(0x0131)
            .U16Be(static_cast<uint16_t>(contact.name.Length()))
            .Text(contact.name.Sv());
        // An empty TLV: its presence alone marks the contact as awaiting authorisation.
        if (awaiting_authorisation) data.U16Be(0x0066).U16Be(0);
        item.data = std::string(data.view());
    }
    return item;
}

void OscarSession::PlaceInGroup(ContactRecord& contact) const {
    // The group number decides where the item goes; a caller that named only the group (or
    // none, as the add dialog then takes its first entry) gets it from the list's groups.
    const ContactRecord* group = contact.ref.IsEmpty() ? writer_->FindGroupByName(contact.group)
                                                       : writer_->FindGroup(contact.ref);
    if (group == nullptr) return;
    // Number and name are both taken from the group found, so the item sent and the record kept
    // for the pending change agree.
    contact.ref = group->ref;
    contact.group = group->group;
}

void OscarSession::StartChange(SsiOperation::Kind kind, const ContactRecord& record,
                               uint32_t request_id) {
    list_change_ = std::make_unique<SsiOperation>(
        SsiOperation{kind, ListChangePhase::kItemSent, record, request_id});
}

void OscarSession::DropChange() {
    list_change_.reset();
    CloseEdit();
}

void OscarSession::OpenEdit() {
    if (edit_open_) return;
    writer_->SendEditStart();
    edit_open_ = true;
}

void OscarSession::CloseEdit() {
    if (!edit_open_) return;
    writer_->SendEditEnd();
    edit_open_ = false;
}

void OscarSession::Awaits(SsiOperation* change, uint32_t request_id) {
    if (change != nullptr && change == list_change_.get()) change->request_id = request_id;
}

// Returns the list's own record, not a copy, or null. The host's lookup goes by id and may hit
// another service's contact; only then is the whole list scanned for one of this service.
const ContactRecord* OscarSession::FindListed(const ContactRecord& contact) const {
    const ContactRecord* first = host().FindContact(contact);
    if (first == nullptr || first->protocol == service()) return first;
    // Another service's contact has the same id (a rare case, so the common one stays a lookup).
    const ContactRecord* own = nullptr;
    // ForEach runs to the end, so the null test is what keeps the first match.
    Contacts().ForEach([&](const ContactRecord& c) {
        if (own == nullptr && c.protocol == service() && c.id.Equals(contact.id)) own = &c;
    });
    return own;
}

void OscarSession::RaiseListError(ImEvent code) {
    MessageRecord error(service());
    error.code = code;
    Raise(error);
}

// Hands out groups only, no contacts, and a blank self record. Without a writer the list comes
// back empty.
void OscarSession::GetContactList(ContactArray& contacts, ContactRecord& self) {
    contacts.Clear();
    if (writer_) writer_->groups().ForEach([&](const ContactRecord& g) { contacts.Add(g); });
    self = ContactRecord(service());
}

void OscarSession::AnswerAuthorisation(const ContactRecord& contact) {
    if (!Ready()) return;
    writer_->SendAuthorisationAnswer(contact.id, contact.code == ImEvent::AuthorisationGrant);
}

void OscarSession::RequestAuthorisation(const ContactRecord& contact) {
    if (!Ready()) return;
    writer_->SendAuthorisationRequest(contact.id);
}

void OscarSession::AddContact(const ContactRecord& contact) {
    if (!Ready()) return;
    DropChange();
    ContactRecord probe = contact;
    probe.id.Assign(NormaliseScreenName(contact.id.Sv()));
    if (FindListed(probe) != nullptr) {
        ContactRecord listed = contact;
        listed.code = ImEvent::ContactAlreadyListed;
        Raise(listed);
        return;
    }
    ContactRecord copy = contact;
    if (service() == kIcq && copy.name.IsEmpty()) {
        // Refused before anything is sent, like a contact already listed: no edit is opened.
        copy.code = ImEvent::AddContactNoId;
        Raise(copy);
        return;
    }
    OpenEdit();
    if (service() == kAol) copy.name.Assign(copy.id);
    PlaceInGroup(copy);
    const auto item_id = writer_->NewItemId(Contacts());
    if (!item_id) {
        // Every id the server admits is taken: the change cannot be made.
        CloseEdit();
        RaiseListError(ImEvent::ServerListError);
        return;
    }
    copy.item_id.SetDecimal(*item_id);
    StartChange(SsiOperation::kAddContact, copy, kAddItemRequestId);
    writer_->SendAddItem(ContactItem(copy, false));
}

void OscarSession::RemoveContact(const ContactRecord& contact) {
    if (!Ready()) return;
    DropChange();
    OpenEdit();
    StartChange(SsiOperation::kRemoveContact, contact, kDeleteItemRequestId);
    SsiItem item = ContactItem(contact, false);
    item.data.clear();
    writer_->SendDeleteItem(item);
}

void OscarSession::RenameContact(const ContactRecord& contact) {
    if (!Ready()) return;
    DropChange();
    StartChange(SsiOperation::kRenameContact, contact, kRenameRequestId);
    SsiItem item = ContactItem(contact, false);
    ByteWriter data;
    if (contact.authorised == 0) data.U16Be(0x0066).U16Be(0);
    data.U16Be(0x0131).U16Be(static_cast<uint16_t>(contact.name.Length())).Text(contact.name.Sv());
    item.data = std::string(data.view());
    writer_->SendUpdateItem(kRenameRequestId, item);
}

void OscarSession::AddGroup(const ContactRecord& group) {
    if (!Ready()) return;
    DropChange();
    OpenEdit();
    const auto group_id = writer_->NewGroupId();
    if (!group_id) {
        CloseEdit();
        RaiseListError(ImEvent::ListAddGroupFailed);
        return;
    }
    ContactRecord copy = group;
    copy.ref.SetDecimal(*group_id);
    StartChange(SsiOperation::kAddGroup, copy, kAddItemRequestId);
    SsiItem item;
    if (copy.group.IsEmpty()) copy.group.Assign(copy.name);
    item.name = copy.group.ToStd();
    item.group_id = *group_id;
    item.type = kItemGroup;
    writer_->SendAddItem(item);
}

}  // namespace quillo::oscar
