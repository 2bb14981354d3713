// A Yahoo session wired to the scripted server through an in-process stand-in for its
// connection, with a session host that records every event (both in tests/support/).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/protocol_id.h"
#include "protocols/yahoo/yahoo_session.h"
#include "tests/peers/ymsg_peer.h"
#include "tests/support/byte_feed.h"
#include "tests/support/fake_yahoo_link.h"
#include "tests/support/memory_settings.h"
#include "tests/support/recording_host.h"

namespace quillo::testing {

using peers::YmsgPeerBytes;
using peers::YmsgPeerPacket;
using peers::YmsgPeerPairs;
using peers::YmsgPeerReader;
using peers::YmsgPeerScript;
using peers::YmsgScriptedServer;

class YahooSessionTest : public ::testing::Test {
  protected:
    YahooSessionTest() { MakeSession(); }

    // Starts over with a fresh server, account and session. Changes to account must come after
    // this call, because it overwrites them; changes to settings stay. The session goes first,
    // since its link refers to a state in links.
    void MakeSession(YmsgPeerScript script = {}) {
        session.reset();
        links.clear();
        server = std::make_unique<YmsgScriptedServer>(script);
        account = AccountRecord(kYahoo, "scs.example", 5050, script.login, script.password,
                                kStatusOnline, 3);
        // The factory runs once for each session->Connect(), not here, so links stays empty until
        // then. Holding the states by pointer keeps their addresses fixed as the vector grows,
        // which FakeLink relies on.
        session = std::make_unique<YahooSession>(
            host, account, settings, [this](ConnectionListener& listener) {
                links.push_back(std::make_unique<FakeLinkState>());
                links.back()->listener = &listener;
                links.back()->connect_result = next_connect_result;
                return std::make_unique<FakeLink>(*links.back());
            });
    }

    // Gives the newest connection. Connect must have run before, since back() on an empty vector
    // is undefined.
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
        // The list is captured by value because the callback stays in the server after this
        // function returns. A failed ASSERT below leaves only SignIn; the calling test runs on.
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
        // Bytes taken here never reach the scripted server, so a packet can be examined with
        // Sent() or answered through Pump, not both.
        reader.Feed(std::exchange(link().sent, std::string()));
        std::vector<YmsgPeerPacket> out;
        for (YmsgPeerPacket p; reader.Next(p);) out.push_back(p);
        return out;
    }

    // Gives null for an unknown id. Look the contact up again after anything that may change the
    // list.
    const ContactRecord* Contact(StrView8 id) const {
        return FindContactById(session->Contacts(), id);
    }

    // Members are destroyed in reverse order, so session has to stay last: it goes before the
    // host, settings, account and link states that it or its link refers to.
    RecordingHost host;
    MemorySettings settings;
    AccountRecord account;
    std::vector<std::unique_ptr<FakeLinkState>> links;
    bool next_connect_result = true;
    std::unique_ptr<YmsgScriptedServer> server;
    std::unique_ptr<YahooSession> session;
};

}  // namespace quillo::testing
