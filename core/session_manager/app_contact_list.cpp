#include "core/session_manager/app_contact_list.h"

#include "core/session/event_codes.h"

namespace quillo {
namespace {

// The fields a server-list report (event ContactAdded) owns; presence and direct-connection data
// come with later events and survive a repeated report.
void TakeListFields(ContactRecord& stored, const ContactRecord& reported) {
    stored.name = reported.name;
    stored.group = reported.group;
    stored.ref = reported.ref;
    stored.item_id = reported.item_id;
    stored.item_kind = reported.item_kind;
    stored.item_type = reported.item_type;
    stored.authorised = reported.authorised;
    stored.blocked = reported.blocked;
}

// A presence report always carries status and status text; the ICQ direct-connection data and
// the capability flags only when the packet had them.
void TakePresence(ContactRecord& stored, const ContactRecord& reported) {
    stored.status = reported.status;
    stored.status_text = reported.status_text;
    // Zero flags, an empty address or cookie and port -1 mean "not given" and leave the stored
    // value alone: a stored port 4000 survives a report with -1.
    if (reported.flags != 0) stored.flags = reported.flags;
    if (!reported.dc_address.IsEmpty()) stored.dc_address = reported.dc_address;
    if (reported.dc_port != -1) stored.dc_port = reported.dc_port;
    if (!reported.dc_cookie.IsEmpty()) stored.dc_cookie = reported.dc_cookie;
}

bool EndsService(ImEvent code) {
    switch (code) {
        case ImEvent::ReconnectsExhausted:
        case ImEvent::LoginRefusedOffline:
        case ImEvent::ServiceOffline:
        case ImEvent::SignedInElsewhere:
        case ImEvent::ServerBusy:
        case ImEvent::TooManyLogins:
        case ImEvent::RequestRejected:
        case ImEvent::ServiceTrouble:
            return true;
        default:
            return false;
    }
}

}  // namespace

const ContactRecord* AppContactList::FindById(StrView8 id) const {
    // Accepting every match stops at the first entry of that id, which is the earliest inserted.
    return by_id_.FindIf(id, [](const ContactRecord&) { return true; });
}

const ContactRecord* AppContactList::Find(int32_t service, StrView8 id) const {
    return by_id_.FindIf(id, [service](const ContactRecord& c) { return c.protocol == service; });
}

void AppContactList::Reserve(int32_t more) {
    if (more <= 0) return;
    contacts_.Reserve(contacts_.Count() + more);
    by_id_.Reserve(contacts_.Count() + more);
}

ContactRecord* AppContactList::FindMutable(int32_t service, StrView8 id) {
    // The cast is sound because contacts_ is a non-const member of this non-const object.
    return const_cast<ContactRecord*>(Find(service, id));
}

void AppContactList::Apply(const Record& record) {
    if (EndsService(record.code)) {
        DropService(record.protocol);
        return;
    }
    const ContactRecord* reported = record.As<ContactRecord>();
    if (reported == nullptr || reported->id.IsEmpty()) return;
    if (record.code == ImEvent::ContactAdded) {
        if (ContactRecord* stored = FindMutable(reported->protocol, reported->id))
            TakeListFields(*stored, *reported);
        else
            Add(*reported);
        return;
    }
    if (record.code == ImEvent::ContactRemoved) {
        Remove(reported->protocol, reported->id);
        return;
    }
    ContactRecord* stored = FindMutable(reported->protocol, reported->id);
    if (stored == nullptr) return;
    switch (record.code) {
        case ImEvent::ContactStatus:
            TakePresence(*stored, *reported);
            break;
        case ImEvent::ContactRenamed:
            stored->name = reported->name;
            break;
        case ImEvent::StatusTextChanged:
            stored->status_text = reported->status_text;
            break;
        case ImEvent::ContactBlocked:
            stored->blocked = 1;
            break;
        case ImEvent::ContactAllowed:
            stored->blocked = 0;
            break;
        default:
            break;
    }
}

size_t AppContactList::CountSlot(int32_t service) {
    return service > 0 && service < 8 ? static_cast<size_t>(service) : 0;
}

int32_t AppContactList::CountOf(int32_t service) const { return counts_[CountSlot(service)]; }

void AppContactList::Add(const ContactRecord& contact) {
    ++counts_[CountSlot(contact.protocol)];
    ContactRecord* stored = contacts_.Get(contacts_.Add(contact));
    stored->code = ImEvent::None;
    by_id_.Insert(stored);
}

void AppContactList::Remove(int32_t service, StrView8 id) {
    ContactRecord* const doomed = FindMutable(service, id);
    if (doomed == nullptr) return;
    by_id_.Erase(doomed);
    --counts_[CountSlot(service)];
    for (int32_t i = 0; i <= contacts_.Top(); ++i) {
        if (contacts_.Get(i) == doomed) {
            contacts_.RemoveAt(i);  // later elements keep their addresses
            return;
        }
    }
}

void AppContactList::DropService(int32_t service) {
    // One pass that moves the survivors down keeps this linear for big lists; the records move,
    // so the index is built again afterwards.
    int32_t kept = 0;
    for (int32_t i = 0; i <= contacts_.Top(); ++i) {
        ContactRecord* contact = contacts_.Get(i);
        if (contact == nullptr || contact->protocol == service) continue;
        if (kept != i) *contacts_.At(kept) = *contact;
        ++kept;
    }
    counts_[CountSlot(service)] = 0;
    if (kept == contacts_.Count()) return;
    contacts_.Truncate(kept);
    RebuildIndex();
}

void AppContactList::RebuildIndex() {
    by_id_.Clear();
    // Inserting in list order keeps FindById returning the first reported contact of an id.
    contacts_.ForEach([this](ContactRecord& contact) { by_id_.Insert(&contact); });
}

}  // namespace quillo
