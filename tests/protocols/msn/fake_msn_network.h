// Stand-ins for the network (tests/support/fake_msn_link.h) and the session manager, so that the
// MSN session is driven byte by byte from a test and everything it would send is captured.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/contact_array.h"
#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/session/session_host.h"
#include "protocols/msn/msn_network.h"
#include "tests/support/fake_msn_link.h"

namespace quillo::msn::testing {

// One event as the session manager saw it.
struct SeenEvent {
    int32_t code = 0;
    int32_t protocol = 0;
    std::string id;
    std::string name;
    std::string group;
    std::string ref;
    int32_t status = 0;
    int32_t blocked = 0;
    std::u16string status_text;
    std::string text;  // messages
    uint32_t local_id = 0;
    int32_t chat_state = 0;
};

class FakeHost final : public SessionHost {
  public:
    void Notify(Record& record) override {
        SeenEvent e;
        e.code = record.code;
        e.protocol = record.protocol;
        const ContactRecord* contact = record.As<ContactRecord>();
        if (const MessageRecord* message = record.As<MessageRecord>()) {
            contact = &message->contact;
            e.text = message->text.ToStd();
            e.local_id = message->local_id;
            e.chat_state = message->chat_state;
        }
        if (const NoticeRecord* notice = record.As<NoticeRecord>()) e.text = notice->text.ToStd();
        if (contact != nullptr) {
            e.id = contact->id.ToStd();
            e.name = contact->name.ToStd();
            e.group = contact->group.ToStd();
            e.ref = contact->ref.ToStd();
            e.status = contact->status;
            e.blocked = contact->blocked;
            e.status_text = contact->status_text.ToStd();
        }
        events.push_back(e);
    }
    void DisconnectionNoted() override { ++disconnection_notes; }
    const ContactRecord* FindContact(const ContactRecord&) const override { return nullptr; }
    const ContactArray& AppContacts() const override { return contacts; }

    std::vector<int32_t> Codes() const {
        std::vector<int32_t> out;
        for (const SeenEvent& e : events) out.push_back(e.code);
        return out;
    }

    std::vector<SeenEvent> events;
    int disconnection_notes = 0;
    ContactArray contacts;
};

}  // namespace quillo::msn::testing
