// A notification server that does not stop: endless list lines, invitations and redirects must
// not make the session grow without end.
#include <gtest/gtest.h>

#include <string>

#include "core/session/event_codes.h"
#include "protocols/msn/msn_chats.h"
#include "protocols/msn/msn_contact_lists.h"
#include "tests/protocols/msn/msn_session_fixture.h"

namespace quillo::msn::testing {
namespace {

class MsnLimitsTest : public MsnSessionTest {
  protected:
    // Every test starts signed in, so the links and lists of the sign-in already exist when the
    // flood begins.
    void SetUp() override { SignedIn(); }

    MsnContactLists& Lists() { return session->Notification().Lists(); }

    int Events(ImEvent code) const {
        int n = 0;
        for (const SeenEvent& e : host.events) n += e.code == code ? 1 : 0;
        return n;
    }
    // Lines numbered 0 .. count-1, made by line(i).
    template <class Line>
    void Receive(int count, Line line) {
        std::string bytes;
        for (int i = 0; i < count; ++i) bytes += line(i);
        Notification().Receive(bytes);
    }
};

TEST_F(MsnLimitsTest, ListLinesBeyondTheLimitAreNeitherKeptNorReported) {
    const int more = MsnContactLists::kMaxEntries + 500;
    Receive(more, [](int i) {
        return "LST N=c" + std::to_string(i) + "@x.test F=C C=g" + std::to_string(i) + " 11\r\n";
    });
    EXPECT_EQ(static_cast<int>(Lists().Entries(MsnList::kForward).size()),
              MsnContactLists::kMaxEntries);
    EXPECT_EQ(static_cast<int>(Lists().Entries(MsnList::kAllow).size()),
              MsnContactLists::kMaxEntries);
    EXPECT_EQ(Events(ImEvent::ContactAdded), MsnContactLists::kMaxEntries);
    EXPECT_EQ(Events(ImEvent::ContactListCut), 1) << "the cut is told once";
    EXPECT_FALSE(Lists().GuidOf("c0@x.test").IsEmpty());
    EXPECT_TRUE(Lists().GuidOf("c" + std::to_string(more - 1) + "@x.test").IsEmpty());
}

TEST_F(MsnLimitsTest, ServerAddsBeyondTheLimitAreNeitherKeptNorReported) {
    const int more = MsnContactLists::kMaxEntries + 500;
    Receive(more, [](int i) { return "ADC 0 RL N=r" + std::to_string(i) + "@x.test F=R\r\n"; });
    EXPECT_EQ(static_cast<int>(Lists().Entries(MsnList::kReverse).size()),
              MsnContactLists::kMaxEntries);
    EXPECT_EQ(Events(ImEvent::AuthorisationRequest), MsnContactLists::kMaxEntries);
}

TEST_F(MsnLimitsTest, GroupsBeyondTheLimitAreNeitherKeptNorReported) {
    const int more = MsnContactLists::kMaxGroups + 50;
    Receive(more,
            [](int i) { return "LSG G" + std::to_string(i) + " " + std::to_string(i) + "\r\n"; });
    Receive(more, [](int i) {
        return "ADG 9 1 G" + std::to_string(i) + " a" + std::to_string(i) + " G\r\n";
    });
    EXPECT_EQ(static_cast<int>(Lists().Groups().size()), MsnContactLists::kMaxGroups);
    EXPECT_EQ(Events(ImEvent::GroupAdded), 0);
    EXPECT_EQ(Events(ImEvent::ContactListCut), 1) << "the cut is told once";
}

TEST_F(MsnLimitsTest, InvitationsBeyondTheLimitOpenNoSwitchboard) {
    // Signing in has opened links already, so only the difference counts as switchboards.
    const size_t links_before = network->links.size();
    const int more = MsnChats::kMaxSlots + 50;
    // Session, key and caller differ in every line, so no invitation can be taken for a repeat of
    // an earlier one.
    Receive(more, [](int i) {
        return "RNG " + std::to_string(i) + " 127.0.0.1:1865 CKI k" + std::to_string(i) + " p" +
               std::to_string(i) + "@x.test P\r\n";
    });
    EXPECT_EQ(static_cast<int>(session->Chats().Slots().size()), MsnChats::kMaxSlots);
    EXPECT_EQ(network->links.size() - links_before, static_cast<size_t>(MsnChats::kMaxSlots));
}

TEST_F(MsnLimitsTest, EndlessRedirectsKeepOnlyTheLatestConnections) {
    // Notification() is asked for again after the redirect, so Connected() completes the newly
    // opened link and the next redirect arrives on that one.
    for (int i = 0; i < 200; ++i) {
        Notification().Receive("XFR 9 NS 127.0.0.1:1864 0 127.0.0.1:1863\r\n");
        Notification().Connected();
    }
    int kept = 0;
    // The network keeps a record of destroyed links too, so they are told apart by their flag and
    // not by the size of the list.
    for (const FakeLink* link : network->links) kept += link->destroyed ? 0 : 1;
    // The dispatch link, the current notification link and the one it replaced.
    EXPECT_LE(kept, 3);
}

}  // namespace
}  // namespace quillo::msn::testing
