// Stand-ins for the session manager and the connection, so that a session can be driven by
// feeding it the server's bytes and checked by the bytes it sends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/contact_array.h"
#include "core/session/session_host.h"
#include "protocols/xmpp/xmpp_link.h"
#include "tests/protocols/xmpp/recording_listener.h"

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

struct LinkRecord {
    std::vector<std::string> sent;
    std::string host;
    int32_t port = 0;
    bool secure = false;
    int connects = 0;
    int32_t chunk_size = -1;
    bool connect_result = true;
    int tls_starts = 0;
    bool tls_result = true;
    std::string exporter;     // the stream's tls-exporter binding data; none when empty
    bool send_fails = false;  // every Send refused, as by a connection that has just failed
};

class FakeLink : public XmppLink {
  public:
    explicit FakeLink(LinkRecord& record) : record_(record) {}
    void SetTarget(StrView8 host, int32_t port, bool secure) override {
        record_.host = host.ToStd();
        record_.port = port;
        record_.secure = secure;
    }
    bool Connect() override {
        ++record_.connects;
        return record_.connect_result;
    }
    int32_t Send(StrView8 bytes) override {
        if (record_.send_fails) return 0;
        record_.sent.push_back(bytes.ToStd());
        return bytes.Length();
    }
    bool StartTls() override {
        ++record_.tls_starts;
        return record_.tls_result;
    }
    bool ChannelBinding(StrView8 type, EditStr8& out) override {
        out.Zero();
        if (type != "tls-exporter" || record_.exporter.empty()) return false;
        out.Assign(record_.exporter);
        return true;
    }

  private:
    LinkRecord& record_;
};

inline ContactRecord Contact(StrView8 id, StrView8 name = {}, StrView8 group = {},
                             int32_t service = 5) {
    ContactRecord c(service);
    c.id = id;
    c.name = name;
    c.group = group;
    return c;
}

inline XmppLinkFactory FakeLinkFactory(LinkRecord& record) {
    return [&record](ConnectionListener&, int32_t chunk_size) -> std::unique_ptr<XmppLink> {
        record.chunk_size = chunk_size;
        return std::make_unique<FakeLink>(record);
    };
}

}  // namespace quillo::xmpp::testing
