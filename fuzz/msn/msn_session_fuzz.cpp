// Arbitrary bytes from a signed-in notification server and from a chat's switchboard, through
// the whole MSN session (lists, presence, personal messages, invitations, messages).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/model/protocol_id.h"
#include "protocols/msn/msn_session.h"
#include "tests/protocols/msn/fake_msn_network.h"

using namespace quillo;                // NOLINT(google-build-using-namespace)
using namespace quillo::msn::testing;  // NOLINT(google-build-using-namespace)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakeHost host;
    AccountRecord account(kMsn, "dispatch.test", 1863, "me@example.com", "pw", kStatusOnline, 3);
    auto owned = std::make_unique<FakeNetwork>();
    FakeNetwork& network = *owned;
    msn::MsnSession session(host, account, std::move(owned));
    session.Connect();
    network.links[0]->Connected();
    network.links[0]->Receive("XFR 3 NS 127.0.0.1:1864 0\r\n");
    FakeLink& ns = *network.links[1];
    ns.Connected();
    // The log-in in its order, so that the ids line up with the switchboard referral below.
    ns.Receive("VER 1 MSNP11 CVR0\r\nCVR 2 x x x x x\r\nUSR 3 TWN S challenge\r\n");
    network.passport->listener.OnPassportTicket("t");
    ns.Receive("USR 4 OK me@example.com Me 1 0\r\nSYN 5 a b 2 1\r\n");
    ContactRecord bob(kMsn);
    bob.id = "bob@x.test";
    session.SendText(bob, "hello");
    ns.Receive("XFR 8 SB 127.0.0.1:1865 CKI c\r\n");
    FakeLink* sb = network.links.size() > 2 ? network.links[2] : nullptr;
    if (sb != nullptr) {
        sb->Connected();
        sb->Receive("USR 1 OK me@example.com Me\r\nJOI bob@x.test Bob 0\r\n");
    }

    // The first half goes to the notification connection, the rest to the switchboard.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ns.Receive(bytes.substr(0, size / 2));
    if (sb != nullptr) sb->Receive(bytes.substr(size / 2));
    session.AddContact(bob);
    session.RemoveContact(bob);
    session.SendText(bob, bytes.substr(0, 64));
    return 0;
}
