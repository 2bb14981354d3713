// Real OSCAR sessions on real loopback connections (NetOscarLink over the networking layer)
// against the scripted OSCAR service listening on 127.0.0.1. Every wait pumps the test's loop
// with a time limit; the service's thread wakes the loop whenever it has handled something.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "oscar_test_support.h"
#include "protocols/oscar/net_oscar_link.h"
#include "tests/peers/oscar_peer_server.h"

namespace quillo::oscar::test {

inline constexpr int kSocketWaitMs = 10000;

// One account with its session, host and settings.
struct NetSide {
    RecordingHost host;
    testing::MemorySettings settings;
    AccountRecord account;
    std::unique_ptr<OscarSession> session;

    bool ListComplete() const {
        return session && session->reader() && session->reader()->list_complete();
    }
    // The contact as this side's contact list holds it; null when not listed.
    const ContactRecord* Contact(StrView8 id) const { return host.Listed(account.protocol, id); }
};

class OverSockets : public ::testing::Test {
  protected:
    // Changes the service (set-up); reading is Service.
    template <class F>
    auto Setup(F&& f) {
        return server.With(std::forward<F>(f));
    }
    template <class F>
    auto Service(F&& f) {
        return server.Read(std::forward<F>(f));
    }

    OverSockets() : loop(clock), waker(loop) {
        server.SetOnChange([this] { loop.Post(&waker, 0); });
    }
    void TearDown() override {
        for (const std::string& failure :
             Service([](const peers::OscarPeer& p) { return p.failures(); }))
            ADD_FAILURE() << "the scripted service found: " << failure;
    }

    // Starts the account's session against the authorisation server, code page 1252.
    void Start(NetSide& side, int32_t service, StrView8 login, StrView8 password,
               int32_t status = kStatusOnline) {
        side.settings.SetInt("Codepage", 1252);
        side.account =
            AccountRecord(service, "127.0.0.1", server.AuthPort(), login, password, status, 10);
        side.session = std::make_unique<OscarSession>(side.host, side.account, side.settings,
                                                      NetOscarLinks(loop), loop);
        side.session->Connect();
    }
    // Starts it and waits until the whole sign-on is through on both sides.
    ::testing::AssertionResult SignOn(NetSide& side, int32_t service, StrView8 login,
                                      StrView8 password, int32_t status = kStatusOnline) {
        Start(side, service, login, password, status);
        const std::string id = login.ToStd();
        if (RunUntil([&] {
                return side.ListComplete() &&
                       Service([&](const peers::OscarPeer& p) { return p.SignOnSettled(id); });
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << login.ToStd() << " did not sign on";
    }

    bool RunUntil(const std::function<bool()>& done) { return loop.RunUntil(done, kSocketWaitMs); }

    // A copy of the account's server-side list.
    peers::OscarPeerList ServerList(std::string_view login) {
        return Service([&](const peers::OscarPeer& p) { return *p.ListOf(login); });
    }

    static MessageRecord Message(int32_t service, StrView8 to, StrView8 text) {
        ContactRecord contact(service);
        contact.id.Assign(to);
        MessageRecord m(contact);
        m.SetText(text);
        return m;
    }

    // Receives the server thread's wake-ups; nothing else is to be done with them.
    class Waker final : public platform::LoopTarget {
      public:
        explicit Waker(platform::MainLoop& loop) : loop_(loop) {}
        ~Waker() override { loop_.CancelFor(this); }
        void OnLoopMessage(const platform::LoopMessage&) override {}

      private:
        platform::MainLoop& loop_;
    };

    platform::ManualClock clock;
    platform::MainLoop loop;
    Waker waker;
    peers::OscarPeerServer server;
    // Destroyed before the server: the sessions sign off while it still listens.
    NetSide a;
    NetSide b;
    NetSide c;
};

}  // namespace quillo::oscar::test
