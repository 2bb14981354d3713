// A signed-in (or signing-in) MSN session over the fake network, with the server's side played
// by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/account_record.h"
#include "core/model/protocol_id.h"
#include "protocols/msn/msn_notification_session.h"
#include "protocols/msn/msn_session.h"
#include "tests/protocols/msn/fake_msn_network.h"

namespace quillo::msn::testing {

inline constexpr char kLogin[] = "me@example.com";
inline const std::string kDispatchCvr =
    "CVR 2 0x0419 winnt 5.1 i386 MSNMSGR 6.0.0602 MSMSGS me@example.com\r\n";
inline const std::string kNotificationCvr =
    "CVR 2 0x0409 winnt 5.1 i386 MSNMSGR 6.0.0602 MSMSGS me@example.com\r\n";
inline const std::string kSyn =
    "SYN 5 2005-08-31T05:59:34.6470000-07:00 2005-08-31T07:01:44.3470000-07:00\r\n";

// The UUX command for a status text.
inline std::string UuxLine(int id, const std::string& text) {
    const std::string payload = "<Data><PSM>" + text + "</PSM><CurrentMedia></CurrentMedia></Data>";
    return "UUX " + std::to_string(id) + " " + std::to_string(payload.size()) + "\r\n" + payload;
}

class MsnSessionTest : public ::testing::Test {
  protected:
    MsnSessionTest()
        : account(kMsn, "dispatch.test", 1863, "Me@Example.COM", "secret", kStatusOnline, 3) {
        auto net = std::make_unique<FakeNetwork>();
        network = net.get();
        session = std::make_unique<MsnSession>(host, account, std::move(net));
    }

    FakeLink& Link(size_t i) { return *network->links.at(i); }
    FakeLink& Dispatch() { return Link(0); }
    // The notification session's latest link.
    FakeLink& Notification() {
        const ConnectionListener* notification = &session->Notification();
        for (auto it = network->links.rbegin(); it != network->links.rend(); ++it)
            if (!(*it)->destroyed && &(*it)->listener == notification) return **it;
        return *network->links.back();
    }

    // Dispatch exchange up to the referral to 127.0.0.1:1864.
    void Dispatched() {
        session->Connect();
        Dispatch().Connected();
        Dispatch().Receive("VER 1 MSNP9 MSNP8 CVR0\r\nCVR 2 6.0.0602 6.0.0602 6.0.0602 x y\r\n");
        Dispatch().Receive("XFR 3 NS 127.0.0.1:1864 0 127.0.0.1:1863\r\n");
    }

    // Notification exchange up to the Passport challenge.
    void Challenged() {
        Notification().Connected();
        Notification().Receive(
            "VER 1 MSNP11 MSNP10 CVR0\r\nCVR 2 6.0.0602 6.0.0602 6.0.0602 x y\r\n");
        Notification().Receive("USR 3 TWN S lc=1033,id=507,tw=40\r\n");
    }

    // Signed in: USR OK and the SYN reply announcing contacts (no list lines yet).
    void SignedIn(int contacts = 0, int groups = 0) {
        Dispatched();
        Challenged();
        network->passport->listener.OnPassportTicket("t=1&p=2");
        Notification().Receive("USR 4 OK me@example.com Me 1 0\r\n");
        Notification().Receive(kSyn.substr(0, kSyn.size() - 2) + " " + std::to_string(contacts) +
                               " " + std::to_string(groups) + "\r\n");
        Notification().TakeSent();
        host.events.clear();
    }

    FakeHost host;
    AccountRecord account;
    FakeNetwork* network = nullptr;
    std::unique_ptr<MsnSession> session;
};

}  // namespace quillo::msn::testing
