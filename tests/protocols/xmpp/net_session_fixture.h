// A session on a real loopback connection, its loop and a fake manager, for the tests against
// the scripted XMPP server.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/model/protocol_id.h"
#include "net/srv_lookup.h"
#include "platform/main_loop.h"
#include "protocols/xmpp/xmpp_net_link.h"
#include "protocols/xmpp/xmpp_session.h"
#include "tests/peers/test_certificate_authority.h"
#include "tests/protocols/xmpp/session_fakes.h"

namespace quillo::xmpp::testing {

inline constexpr int kWaitMs = 5000;

// Passes a connection's reports on to the session and counts its closes.
class CountingListener : public ConnectionListener {
  public:
    void OnByte(uint8_t byte) override { target->OnByte(byte); }
    void OnClosed(int32_t reason) override {
        ++closes;
        last_reason = reason;
        target->OnClosed(reason);
    }
    void OnConnected() override { target->OnConnected(); }
    void OnFault(const ConnectionFault& fault) override { target->OnFault(fault); }
    int32_t OnChunk(StrView8 bytes) override { return target->OnChunk(bytes); }

    ConnectionListener* target = nullptr;
    int closes = 0;
    int32_t last_reason = 0;
};

class NetSessionTest : public ::testing::Test {
  protected:
    // Every TLS client of the process reads the trust store at its first use.
    NetSessionTest() { peers::TestCertificateAuthority::Shared(); }

    void Start(int32_t service, StrView8 host, uint16_t port, StrView8 login,
               StrView8 password = "secret") {
        account_ = AccountRecord(service, host, port, login, password, kStatusAway, 10);
        account_.secure = service == kGoogleTalk ? 1 : 0;
        XmppLinkFactory links = [this](ConnectionListener& session, int32_t chunk_size) {
            reports_.target = &session;
            return NetLinkFactory(loop_, resolver_, random_)(reports_, chunk_size);
        };
        session_ = std::make_unique<XmppSession>(host_, account_, links, loop_.clock(), options_);
        session_->Connect();
    }
    bool WaitForEvent(const std::string& event) {
        return loop_.RunUntil([&] { return HasEvent(event); }, kWaitMs);
    }
    bool HasEvent(const std::string& event) const {
        return std::find(host_.events.begin(), host_.events.end(), event) != host_.events.end();
    }
    bool WaitForStatus(int32_t status) {
        return loop_.RunUntil([&] { return session_->GetDisconnectionStatus() == status; },
                              kWaitMs);
    }

    // Several scripted servers here speak no TLS: the account allows that, as its setting
    // "allow unencrypted connection" does. The tests of the refusal clear it.
    XmppSessionOptions options_{.allow_unencrypted = true};
    // How an account without a server of its own finds one (null and empty: the system's way).
    std::shared_ptr<net::SrvResolver> resolver_;
    net::SrvRandom random_;
    platform::MainLoop loop_;
    CountingListener reports_;
    FakeHost host_;
    AccountRecord account_;
    std::unique_ptr<XmppSession> session_;
};

}  // namespace quillo::xmpp::testing
