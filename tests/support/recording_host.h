// The session manager as a protocol session's test sees it: every event the session raises is
// written down, and the contacts are kept as the manager keeps them (its own contact list, fed
// by every event), so that FindContact and AppContacts answer as they would in the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/model/time_stamp.h"
#include "core/session/event_codes.h"
#include "core/session/session_host.h"
#include "core/session_manager/app_contact_list.h"
#include "core/text/str.h"

namespace quillo::testing {

// One event as the host saw it: its contact's fields, and a message's or notice's text.
struct SeenEvent {
    ImEvent code = ImEvent::None;
    int32_t protocol = 0;
    std::string id;
    std::string name;
    std::string group;
    std::string ref;
    std::string item_id;
    int32_t status = 0;
    int32_t blocked = 0;
    int32_t authorised = 0;
    int32_t flags = 0;
    std::u16string status_text;
    std::string text;  // messages and notices
    uint32_t local_id = 0;
    int32_t chat_state = 0;
    TimeStamp time;  // messages
};

// What an event's record says, for the checks.
inline SeenEvent Seen(const Record& record) {
    SeenEvent e;
    e.code = record.code;
    e.protocol = record.protocol;
    const ContactRecord* c = record.As<ContactRecord>();
    if (const MessageRecord* m = record.As<MessageRecord>()) {
        c = &m->contact;
        e.text = m->text.ToStd();
        e.local_id = m->local_id;
        e.chat_state = m->chat_state;
        e.time = m->time;
    }
    if (const NoticeRecord* n = record.As<NoticeRecord>()) e.text = n->text.ToStd();
    if (c != nullptr) {
        e.id = c->id.ToStd();
        e.name = c->name.ToStd();
        e.group = c->group.ToStd();
        e.ref = c->ref.ToStd();
        e.item_id = c->item_id.ToStd();
        e.status = c->status;
        e.blocked = c->blocked;
        e.authorised = c->authorised;
        e.flags = c->flags;
        e.status_text = c->status_text.ToStd();
    }
    return e;
}

// The events of one kind among those seen.
inline std::vector<SeenEvent> OfCode(const std::vector<SeenEvent>& events, ImEvent code) {
    std::vector<SeenEvent> out;
    for (const SeenEvent& e : events)
        if (e.code == code) out.push_back(e);
    return out;
}

class RecordingHost : public SessionHost {
  public:
    void Notify(Record& record) override {
        events.push_back(Seen(record));
        list.Apply(record);
        if (on_event) on_event(record);
    }
    void DisconnectionNoted() override { ++disconnection_notes; }
    const ContactRecord* FindContact(const ContactRecord& contact) const override {
        return list.FindById(contact.id);
    }
    const ContactArray& AppContacts() const override { return list.Contacts(); }
    void ExpectContacts(int32_t service, int32_t count) override {
        announced.push_back({service, count, events.size()});
    }

    // Puts a contact into the list as a server-list report would.
    void List(const ContactRecord& contact) {
        ContactRecord report = contact;
        report.code = ImEvent::ContactAdded;
        list.Apply(report);
    }
    const ContactRecord* Listed(int32_t service, StrView8 id) const {
        return list.Find(service, id);
    }

    std::vector<SeenEvent> Events(ImEvent code) const { return OfCode(events, code); }
    bool Saw(ImEvent code) const { return !Events(code).empty(); }
    std::vector<ImEvent> Codes() const {
        std::vector<ImEvent> out;
        for (const SeenEvent& e : events) out.push_back(e.code);
        return out;
    }

    std::vector<SeenEvent> events;
    // The list sizes a session announced (ExpectContacts), with the number of events seen by then.
    struct Announced {
        int32_t service;
        int32_t count;
        size_t events_before;
    };
    std::vector<Announced> announced;
    // Called after each event is recorded.
    std::function<void(const Record&)> on_event;
    AppContactList list;
    int disconnection_notes = 0;
};

}  // namespace quillo::testing
