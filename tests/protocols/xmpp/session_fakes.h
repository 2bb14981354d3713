// Stand-ins for the session manager and the connection (tests/support/fake_xmpp_link.h), so that
// a session can be driven by feeding it the server's bytes and checked by the bytes it sends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/contact_array.h"
#include "core/session/session_host.h"
#include "protocols/xmpp/xmpp_link.h"
#include "tests/protocols/xmpp/recording_listener.h"
#include "tests/support/fake_xmpp_link.h"

namespace quillo::xmpp::testing {

class FakeHost : public SessionHost {
  public:
    void Notify(Record& record) override {
        events.push_back(Describe(record));
        if (const auto* m = record.As<MessageRecord>()) {
            last_message_hour = m->time.hour;
            message_times.push_back(m->time);
        }
    }
    void DisconnectionNoted() override { ++disconnection_notes; }
    const ContactRecord* FindContact(const ContactRecord& contact) const override {
        return FindContactById(contacts_, contact.id);
    }
    const ContactArray& AppContacts() const override { return contacts_; }

    std::vector<std::string> events;
    int disconnection_notes = 0;
    int last_message_hour = -1;
    std::vector<TimeStamp> message_times;

  private:
    ContactArray contacts_;
};

inline ContactRecord Contact(StrView8 id, StrView8 name = {}, StrView8 group = {},
                             int32_t service = 5) {
    ContactRecord c(service);
    c.id = id;
    c.name = name;
    c.group = group;
    return c;
}

}  // namespace quillo::xmpp::testing
