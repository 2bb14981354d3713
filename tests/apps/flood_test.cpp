// Each service's real session, as the programs build it, under a server that sends without pause:
// the loop keeps answering commands between the pieces, and its queue stays small however many
// bytes arrive.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "apps/session_factories.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "core/session_manager/session_manager.h"
#include "platform/main_loop.h"
#include "tests/peers/scripted_server.h"
#include "tests/support/memory_settings.h"

namespace quillo {
namespace {

using testing::MemorySettings;

// Bytes every service reads and passes over before the sign-in.
constexpr size_t kFloodBytes = 4u << 20;

std::string Repeat(const std::string& unit) {
    std::string bytes;
    bytes.reserve(kFloodBytes + unit.size());
    while (bytes.size() < kFloodBytes) bytes += unit;
    return bytes;
}

struct FloodCase {
    const char* name;
    int32_t service;
    bool client_first;    // the client speaks first: the server waits for its first words
    std::string opening;  // sent before the flood
    std::string unit;     // repeated
};

// Keep-alive frames, unknown packets, unknown command lines and presence of nobody.
const FloodCase kCases[] = {
    {"Icq", kIcq, false, "", std::string("*\x05\x00\x01\x00\x00", 6)},
    {"Yahoo", kYahoo, true, "",
     std::string("YMSG\x00\x10\x00\x00\x00\x00\x00\xF1\x00\x00\x00\x00\x00\x00\x00\x00", 20)},
    {"Msn", kMsn, true, "", "QNG 50\r\n"},
    {"Jabber", kJabber, true,
     "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
     "xmlns:stream='http://etherx.jabber.org/streams' id='f1' from='example.com'>",
     "<presence from='nobody@example.com'/>"},
};

// Notes the end of the session's connection: the manager's log line of a lost connection, or the
// service going offline (a session that counts the end as a failure).
class EndWatch final : public UiEventSink {
  public:
    void OnEvent(const Record& record) override {
        ended = ended || record.code == ImEvent::LogLine || record.code == ImEvent::ServiceOffline;
    }
    void OnServiceOffline(int32_t) override { ended = true; }
    void OnListRefresh() override {}
    void OnServiceStarting(const AccountRecord&) override {}
    bool ended = false;
};

// A command given while the bytes pour in.
struct Command final : platform::LoopTarget {
    bool answered = false;
    void OnLoopMessage(const platform::LoopMessage&) override { answered = true; }
};

class FloodTest : public ::testing::TestWithParam<FloodCase> {};

TEST_P(FloodTest, CommandsAreAnsweredAndTheLoopQueueStaysSmall) {
    const FloodCase& c = GetParam();
    const std::string flood = Repeat(c.unit);
    peers::ScriptedServer server;
    // The flood, then the end of the stream: the session has read all of it when it sees that.
    server.Serve([&](peers::PeerConnection& peer) {
        std::string hello;
        if (c.client_first && !peer.ReadSome(hello)) return false;
        return peer.Send(c.opening) && peer.Send(flood);
    });
    platform::MainLoop& loop = platform::DefaultLoop();
    MemorySettings settings;
    SessionManager manager(settings, loop.timers());
    RegisterSessionFactories(manager);
    EndWatch end;
    manager.SetUi(&end);
    manager.Start(AccountRecord(c.service, "127.0.0.1", server.Port(), "me@example.com", "secret",
                                kStatusOnline, 10));
    loop.ResetPeakQueued();
    Command command;
    int answered = 0;
    // Bounded: a session that never sees the end fails the test instead of holding it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!end.ended && !HasFailure() && std::chrono::steady_clock::now() < give_up) {
        command.answered = false;
        loop.Post(&command, 1);
        ASSERT_TRUE(loop.RunUntil([&] { return command.answered; }, 10000));
        ++answered;
    }
    EXPECT_TRUE(end.ended) << "the session never read the whole flood";
    EXPECT_GT(answered, 1);
    RecordProperty("commands_answered", answered);
    // The command, one delivery message for the connection, and room for one of its reports.
    EXPECT_LE(loop.PeakQueued(), 3u);
    manager.Stop(c.service, false);
    loop.ProcessPending();
    EXPECT_TRUE(server.Finish());
}

INSTANTIATE_TEST_SUITE_P(Services, FloodTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FloodCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillo
