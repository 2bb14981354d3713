// A Yahoo session wired to the scripted server through an in-process stand-in for its
// connection (tests/support/fake_yahoo_link.h), with a session host that records every event.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/notice_record.h"
#include "core/model/protocol_id.h"
#include "core/session/session_host.h"
#include "protocols/yahoo/yahoo_session.h"
#include "tests/peers/ymsg_peer.h"
#include "tests/support/byte_feed.h"
#include "tests/support/fake_yahoo_link.h"
#include "tests/support/memory_settings.h"

namespace quillo::testing {

using peers::YmsgPeerBytes;
using peers::YmsgPeerPacket;
using peers::YmsgPeerPairs;
using peers::YmsgPeerReader;
using peers::YmsgPeerScript;
using peers::YmsgScriptedServer;

struct RecordedEvent {
    int32_t code = 0;
    int32_t protocol = 0;
    std::string id;
    std::string group;
    std::string ref;
    int32_t status = 0;
    std::u16string status_text;
    std::string text;  // messages
    platform::LocalTime time;
    int32_t chat_state = 0;
};

class RecordingHost : public SessionHost {
  public:
    void Notify(Record& record) override {
        RecordedEvent e;
        e.code = record.code;
        e.protocol = record.protocol;
        const ContactRecord* contact = record.As<ContactRecord>();
        if (const MessageRecord* message = record.As<MessageRecord>()) {
            e.text = message->text.ToStd();
            e.time = message->time;
            e.chat_state = message->chat_state;
            contact = &message->contact;
        }
        if (const NoticeRecord* notice = record.As<NoticeRecord>()) e.text = notice->text.ToStd();
        if (contact != nullptr) {
            e.id = contact->id.ToStd();
            e.group = contact->group.ToStd();
            e.ref = contact->ref.ToStd();
            e.status = contact->status;
            e.status_text = contact->status_text.ToStd();
        }
        events.push_back(e);
    }
    void DisconnectionNoted() override { ++disconnection_notes; }
    const ContactRecord* FindContact(const ContactRecord&) const override { return nullptr; }
    const ContactArray& AppContacts() const override { return app_contacts; }

    std::vector<RecordedEvent> OfCode(int32_t code) const {
        std::vector<RecordedEvent> out;
        for (const RecordedEvent& e : events)
            if (e.code == code) out.push_back(e);
        return out;
    }
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> out;
        for (const RecordedEvent& e : events) out.push_back(e.code);
        return out;
    }

    std::vector<RecordedEvent> events;
    int disconnection_notes = 0;
    ContactArray app_contacts;
};

class YahooSessionTest : public ::testing::Test {
  protected:
    YahooSessionTest() { MakeSession(); }

    void MakeSession(YmsgPeerScript script = {}) {
        session.reset();
        links.clear();
        server = std::make_unique<YmsgScriptedServer>(script);
        account = AccountRecord(kYahoo, "scs.example", 5050, script.login, script.password,
                                kStatusOnline, 3);
        session = std::make_unique<YahooSession>(
            host, account, settings, [this](ConnectionListener& listener) {
                links.push_back(std::make_unique<FakeLinkState>());
                links.back()->listener = &listener;
                links.back()->connect_result = next_connect_result;
                return std::make_unique<FakeLink>(*links.back());
            });
    }

    FakeLinkState& link() { return *links.back(); }
    ConnectionListener& listener() { return *link().listener; }

    void Connect() {
        session->Connect();
        listener().OnConnected();
    }

    // Moves bytes both ways until neither side has anything more to say.
    void Pump() {
        for (int round = 0; round < 100; ++round) {
            const std::string to_server = std::exchange(link().sent, std::string());
            server->Receive(to_server);
            const std::string to_client = server->TakeOutput();
            FeedBytes(listener(), to_client);
            if (to_server.empty() && to_client.empty()) return;
        }
        ADD_FAILURE() << "the conversation did not settle";
    }

    void SignIn(const std::string& list = "Friends:amy,Bob\nWork:carl\n") {
        server->on_login = [list](YmsgScriptedServer& s) { s.PushBuddyList(list); };
        Connect();
        Pump();
        ASSERT_TRUE(server->LoggedIn());
        ASSERT_TRUE(server->Problems().empty()) << server->Problems().front();
    }

    // Bytes from the server outside the login script.
    void Deliver(const std::string& bytes) { FeedBytes(listener(), bytes); }
    void DeliverPushed() { Deliver(server->TakeOutput()); }

    // The packets the session sent since the last call, as the server reads them.
    std::vector<YmsgPeerPacket> Sent() {
        YmsgPeerReader reader;
        reader.Feed(std::exchange(link().sent, std::string()));
        std::vector<YmsgPeerPacket> out;
        for (YmsgPeerPacket p; reader.Next(p);) out.push_back(p);
        return out;
    }

    const ContactRecord* Contact(StrView8 id) const {
        return FindContactById(session->Contacts(), id);
    }

    RecordingHost host;
    MemorySettings settings;
    AccountRecord account;
    std::vector<std::unique_ptr<FakeLinkState>> links;
    bool next_connect_result = true;
    std::unique_ptr<YmsgScriptedServer> server;
    std::unique_ptr<YahooSession> session;
};

}  // namespace quillo::testing
