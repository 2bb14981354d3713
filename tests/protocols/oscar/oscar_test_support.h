// Test doubles for driving an OscarSession by bytes: a session host that records events, plain
// settings, and scripted connections that record what was sent (all three in tests/support/).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/bytes/byte_reader.h"
#include "core/model/account_record.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "platform/clock.h"
#include "platform/main_loop.h"
#include "protocols/oscar/oscar_frame.h"
#include "protocols/oscar/oscar_link.h"
#include "protocols/oscar/oscar_session.h"
#include "tests/peers/oscar_peer_frames.h"
#include "tests/support/fake_oscar_link.h"
#include "tests/support/memory_settings.h"
#include "tests/support/recording_host.h"

namespace quillo::oscar::test {

// The session host: tests/support/recording_host.h.
using ::quillo::testing::OfCode;
using ::quillo::testing::RecordingHost;
using ::quillo::testing::Seen;
using ::quillo::testing::SeenEvent;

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
