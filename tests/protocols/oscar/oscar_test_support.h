// Test doubles for driving an OscarSession by bytes: a session host that records events, plain
// settings, and scripted connections that record what was sent (tests/support/fake_oscar_link.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/bytes/byte_reader.h"
#include "core/model/account_record.h"
#include "core/model/contact_array.h"
#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "core/session/session_host.h"
#include "core/session_manager/app_contact_list.h"
#include "platform/clock.h"
#include "platform/main_loop.h"
#include "protocols/oscar/oscar_frame.h"
#include "protocols/oscar/oscar_link.h"
#include "protocols/oscar/oscar_session.h"
#include "tests/peers/oscar_peer_frames.h"
#include "tests/support/fake_oscar_link.h"
#include "tests/support/memory_settings.h"

namespace quillo::oscar::test {

// One event as the host saw it.
struct SeenEvent {
    int32_t code = 0;
    int32_t protocol = 0;
    std::string id;
    std::string name;
    std::string text;
    int32_t status = 0;
    std::string group;
    std::string ref;
    std::string item_id;
    int32_t authorised = 0;
    int32_t flags = 0;
    std::u16string status_text;
};

// What an event's record says, for the checks.
inline SeenEvent Seen(const Record& record) {
    SeenEvent e;
    e.code = record.code;
    e.protocol = record.protocol;
    const ContactRecord* c = record.As<ContactRecord>();
    if (const MessageRecord* m = record.As<MessageRecord>()) {
        e.text = m->text.ToStd();
        c = &m->contact;
    }
    if (const NoticeRecord* n = record.As<NoticeRecord>()) e.text = n->text.ToStd();
    if (c != nullptr) {
        e.id = c->id.ToStd();
        e.name = c->name.ToStd();
        e.status = c->status;
        e.group = c->group.ToStd();
        e.ref = c->ref.ToStd();
        e.item_id = c->item_id.ToStd();
        e.authorised = c->authorised;
        e.flags = c->flags;
        e.status_text = c->status_text.ToStd();
    }
    return e;
}

// The events of one kind among those seen.
inline std::vector<SeenEvent> OfCode(const std::vector<SeenEvent>& events, int32_t code) {
    std::vector<SeenEvent> out;
    for (const auto& e : events)
        if (e.code == code) out.push_back(e);
    return out;
}

// A session host that keeps the contacts as the session manager does (its own contact list,
// fed by every event) and records every event.
class RecordingHost : public SessionHost {
  public:
    void Notify(Record& record) override {
        events.push_back(Seen(record));
        if (const NoticeRecord* notice = record.As<NoticeRecord>())
            events.back().text = notice->text.ToStd();
        list.Apply(record);
        if (on_event) on_event(record);
    }
    void DisconnectionNoted() override { ++disconnection_notes; }
    const ContactRecord* FindContact(const ContactRecord& contact) const override {
        return list.FindById(contact.id);
    }
    const ContactArray& AppContacts() const override { return list.Contacts(); }

    // Puts a contact into the list as a server-list report would.
    void List(const ContactRecord& contact) {
        ContactRecord report = contact;
        report.code = kEventContactAdded;
        list.Apply(report);
    }
    const ContactRecord* Listed(int32_t service, StrView8 id) const {
        return list.Find(service, id);
    }

    std::vector<SeenEvent> Events(int32_t code) const { return OfCode(events, code); }
    bool Saw(int32_t code) const { return !Events(code).empty(); }

    std::vector<SeenEvent> events;
    // Called after each event is recorded.
    std::function<void(const Record&)> on_event;
    AppContactList list;
    int disconnection_notes = 0;
};

// Server frames come from the scripted server's builders.
using namespace ::quillo::peers::oscar;  // NOLINT(google-build-using-namespace)

// The value of the first TLV of the given type found walking from offset; empty when none.
inline std::optional<std::string> FindTlv(const std::string& bytes, size_t offset, uint16_t type) {
    const ByteReader r(bytes);
    while (r.Has(offset, 4)) {
        const uint16_t t = *r.U16Be(offset);
        const uint16_t n = *r.U16Be(offset + 2);
        if (!r.Has(offset + 4, n)) return std::nullopt;
        if (t == type) return std::string(*r.Text(offset + 4, n));
        offset += 4 + n;
    }
    return std::nullopt;
}

// A session on scripted connections with its host, settings and a manual clock.
class SessionFixture : public ::testing::Test {
  protected:
    SessionFixture() : loop(clock) {}

    void Start(int32_t service, StrView8 login, StrView8 password, int32_t status = 1) {
        account = AccountRecord(service, "login.example", 5190, login, password, status, 10);
        session = std::make_unique<OscarSession>(host, account, settings, links.Factory(), loop);
        session->Connect();
    }

    // A login reply naming the main server, for the kind of account.
    std::string LoginReplyFrame(std::string_view address = "main.example:5191") {
        const std::string cookie(256, 'C');
        const std::string tlvs =
            Tlv(0x01, account.login.Sv()) + Tlv(0x05, address) + Tlv(0x06, cookie);
        return account.protocol == kIcq ? Flap(4, tlvs) : Snac(0x17, 0x03, tlvs);
    }

    // Runs the whole sign-on up to the ready state, list complete when asked.
    void SignOn(int32_t service, StrView8 login, StrView8 password, bool complete_list = true,
                int32_t status = 1) {
        Start(service, login, password, status);
        ScriptedLink& auth = links.last();
        auth.Open();
        auth.Receive(Hello());
        if (service == kAol) auth.Receive(Snac(0x17, 0x07, U16(4) + "KEY1"));
        auth.Receive(LoginReplyFrame());
        ScriptedLink& main = links.last();
        main.Open();
        main.Receive(Hello());
        main.Receive(Snac(0x01, 0x03));
        main.Receive(Snac(0x01, 0x07));
        if (complete_list) main.Receive(Snac(0x13, 0x06, Bytes({0}) + U16(0) + U32(0x12345678)));
        main.TakeFrames();
    }

    platform::ManualClock clock;
    platform::MainLoop loop;
    RecordingHost host;
    testing::MemorySettings settings;
    LinkLog links;
    AccountRecord account;
    std::unique_ptr<OscarSession> session;
};

}  // namespace quillo::oscar::test
