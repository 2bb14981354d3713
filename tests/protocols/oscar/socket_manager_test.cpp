// The whole core path over loopback sockets: session managers with the OSCAR factories, their
// contact lists fed by the sessions' events, and the choice of message form taken from them.
#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "core/session_manager/session_manager.h"
#include "core/session_manager/ui_event_sink.h"
#include "protocols/oscar/capabilities.h"
#include "protocols/oscar/oscar_session_factory.h"
#include "socket_fixture.h"

namespace quillo::oscar::test {
namespace {

class RecordingSink final : public UiEventSink {
  public:
    void OnEvent(const Record& record) override { events.push_back(Seen(record)); }
    void OnServiceOffline(int32_t) override {}
    void OnListRefresh() override {}
    void OnServiceStarting(const AccountRecord&) override {}

    std::vector<SeenEvent> events;
};

// One messenger: settings, a session manager with the ICQ factory over sockets, its events.
struct Messenger {
    explicit Messenger(platform::MainLoop& loop) : manager(Settings(settings), loop.timers()) {
        manager.RegisterFactory(kIcq, MakeOscarSessionFactory(kIcq, NetOscarLinks(loop), loop));
        manager.SetUi(&sink);
    }
    static testing::MemorySettings& Settings(testing::MemorySettings& settings) {
        settings.SetInt("Codepage", 1252);
        return settings;
    }
    const ContactRecord* Contact(StrView8 id) const { return manager.FindServiceContact(kIcq, id); }
    std::vector<SeenEvent> Events(ImEvent code) const { return OfCode(sink.events, code); }

    testing::MemorySettings settings;
    RecordingSink sink;
    SessionManager manager;
};

class OscarSocketManager : public OverSockets {
  protected:
    StartResult Start(Messenger& m, StrView8 login) {
        return m.manager.Start(
            AccountRecord(kIcq, "127.0.0.1", server.AuthPort(), login, "pw", kStatusOnline, 10));
    }
    std::vector<peers::OscarPeer::Relayed> Relayed() {
        return Service([](const peers::OscarPeer& p) { return p.relayed(); });
    }

    Messenger one{loop};
    Messenger two{loop};
};

TEST_F(OscarSocketManager,
       AContactThatAnnouncedUtf8OnlineGetsRendezvousMessagesAndPlainOnesOnceGone) {
    Setup([](peers::OscarPeer& p) {
        p.AddAccount("111111", "pw", true);
        p.AddAccount("222222", "pw", true);
        p.ListOf("111111")->AddContact("Friends", "222222", "Bee");
    });
    ASSERT_EQ(Start(one, "111111"), StartResult::kStarted);
    ASSERT_EQ(Start(two, "222222"), StartResult::kStarted);
    // The manager's list took the capabilities and the address from the arrival.
    ASSERT_TRUE(RunUntil(
        [&] { return one.Contact("222222") && one.Contact("222222")->status == kStatusOnline; }));
    EXPECT_EQ(one.Contact("222222")->flags, kFlagServerRelay | kFlagUtf8);
    EXPECT_EQ(one.Contact("222222")->dc_address.Sv(), "127.0.0.1");

    const std::string greek = "\xCE\xB3\xCE\xB5\xCE\xB9\xCE\xB1";
    one.manager.SendMessage(Message(kIcq, "222222", greek));
    ASSERT_TRUE(RunUntil([&] { return !two.Events(ImEvent::Message).empty(); }));
    EXPECT_EQ(two.Events(ImEvent::Message)[0].text, greek);
    EXPECT_EQ(Relayed().back().channel, 2);

    // Gone: the same contact now gets a plain message in the code page, kept by the service.
    two.manager.Stop(kIcq);
    ASSERT_TRUE(RunUntil([&] { return one.Contact("222222")->status == kStatusOffline; }));
    one.manager.SendMessage(Message(kIcq, "222222", "caf\xC3\xA9"));
    ASSERT_TRUE(RunUntil([&] { return Relayed().size() == 2; }));
    EXPECT_EQ(Relayed().back().channel, 1);
    EXPECT_EQ(Relayed().back().text, "caf\xE9");

    ASSERT_EQ(Start(two, "222222"), StartResult::kStarted);
    ASSERT_TRUE(RunUntil([&] { return two.Events(ImEvent::Message).size() == 2; }));
    EXPECT_EQ(two.Events(ImEvent::Message)[1].id, "111111");
    EXPECT_EQ(two.Events(ImEvent::Message)[1].text, "Offline Msg: caf\xC3\xA9");
}

}  // namespace
}  // namespace quillo::oscar::test
