// The application's contact list that the manager keeps from the dispatched events.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/session/list_bounds.h"
#include "tests/core/session_manager_fakes.h"

namespace quillo::testing {
namespace {

// Raises contact events through fake sessions and reads back the list the manager builds from
// them. Report stamps a record with a service and an event code, and the session hands it to the
// manager. AppContacts then shows the stored order, FindContact searches by id across services,
// and FindServiceContact searches within one service. The helper here flattens the list to
// "service:id" strings, so one comparison checks order, owner and absence of extras.
std::vector<std::string> Ids(const ContactArray& contacts) {
    std::vector<std::string> ids;
    contacts.ForEach([&](const ContactRecord& c) {
        ids.push_back(std::to_string(c.protocol) + ":" + c.id.ToStd());
    });
    return ids;
}

// Only the id is filled in, so the result is the first stored entry with that id, whichever
// service owns it, or null when there is none.
const ContactRecord* Lookup(const SessionManager& manager, StrView8 id) {
    ContactRecord probe;
    probe.id = id;
    return manager.FindContact(probe);
}

class AppContactsTest : public SessionManagerTest {
  protected:
    void SetUp() override {
        // Session() gives null for a service that is not running and Report dereferences it at
        // once, so both services must be started before anything is reported.
        for (int32_t service : {kIcq, kMsn}) manager.Start(Complete(service));
    }
    void Report(int32_t service, ImEvent code, const ContactRecord& contact) {
        // Raise takes a mutable record, and the service and code are set per call. Working on a
        // copy lets a test report one contact again under another service or event.
        ContactRecord copy(contact);
        copy.protocol = service;
        copy.code = code;
        Session(service)->Raise(copy);
    }
    static ContactRecord Contact(StrView8 id, StrView8 name = "", StrView8 group = "") {
        ContactRecord c;
        c.id = id;
        c.name = name;
        c.group = group;
        return c;
    }
};

TEST_F(AppContactsTest, AddsInReportOrderAndFindsTheFirstOfAnyService) {
    Report(kMsn, ImEvent::ContactAdded, Contact("shared", "msn one"));
    Report(kIcq, ImEvent::ContactAdded, Contact("shared", "icq one"));
    Report(kIcq, ImEvent::ContactAdded, Contact("111"));
    Report(kIcq, ImEvent::ContactAdded, Contact(""));  // no id: never stored
    // The prefix is the service number, 3 for kMsn and 1 for kIcq. The Msn entry comes first
    // because it was reported first: the list is neither sorted nor grouped by service.
    EXPECT_THAT(Ids(manager.AppContacts()),
                ::testing::ElementsAre("3:shared", "1:shared", "1:111"));
    ASSERT_NE(Lookup(manager, "shared"), nullptr);
    EXPECT_EQ(Lookup(manager, "shared")->name.ToStd(), "msn one");
    EXPECT_EQ(Lookup(manager, "SHARED"), nullptr);  // exact comparison
    EXPECT_EQ(manager.FindServiceContact(kIcq, "shared")->name.ToStd(), "icq one");
    EXPECT_EQ(manager.FindServiceContact(kAol, "shared"), nullptr);
}

TEST_F(AppContactsTest, ARepeatedAddRefreshesListFieldsButKeepsPresence) {
    ContactRecord c = Contact("pal", "Pal", "Friends");
    c.item_id = "7";
    Report(kIcq, ImEvent::ContactAdded, c);
    ContactRecord presence = Contact("pal");
    presence.status = kStatusAway;
    presence.status_text = u"out";
    presence.dc_address = "10.0.0.1";
    presence.dc_port = 4000;
    presence.flags = 6;
    Report(kIcq, ImEvent::ContactStatus, presence);

    // Presence went in through a separate record, so c still has its default status, address, port
    // and flags. Overwriting the whole entry with it would wipe the values checked below.
    c.group = "Work";
    c.item_id = "9";
    Report(kIcq, ImEvent::ContactAdded, c);
    const ContactRecord* stored = manager.FindServiceContact(kIcq, "pal");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(manager.AppContacts().Count(), 1);
    EXPECT_EQ(stored->group.ToStd(), "Work");
    EXPECT_EQ(stored->item_id.ToStd(), "9");
    EXPECT_EQ(stored->name.ToStd(), "Pal");
    EXPECT_EQ(stored->status, kStatusAway);
    EXPECT_TRUE(stored->status_text.Equals(u"out"));
    EXPECT_EQ(stored->dc_address.ToStd(), "10.0.0.1");
    EXPECT_EQ(stored->dc_port, 4000);
    EXPECT_EQ(stored->flags, 6);
}

TEST_F(AppContactsTest, PresenceRenameStatusTextAndBlockingUpdateTheStoredCopy) {
    Report(kMsn, ImEvent::ContactAdded, Contact("a@b.c", "A", "G"));
    ContactRecord presence = Contact("a@b.c");
    presence.status = kStatusBusy;
    presence.status_text = u"first";
    Report(kMsn, ImEvent::ContactStatus, presence);
    // This pointer is taken once and read after each later event, so the checks pass only if
    // updates are written into the stored entry itself.
    const ContactRecord* stored = manager.FindServiceContact(kMsn, "a@b.c");
    EXPECT_EQ(stored->status, kStatusBusy);
    EXPECT_EQ(stored->group.ToStd(), "G");  // a presence record has no group: kept
    EXPECT_EQ(stored->name.ToStd(), "A");
    EXPECT_EQ(stored->dc_port, -1);

    Report(kMsn, ImEvent::ContactRenamed, Contact("a@b.c", "Renamed"));
    EXPECT_EQ(stored->name.ToStd(), "Renamed");
    // Only the text is set here. The status in this record is still the default, and the check for
    // kStatusBusy shows that this event leaves the stored status alone.
    ContactRecord text = Contact("a@b.c");
    text.status_text = u"second";
    Report(kMsn, ImEvent::StatusTextChanged, text);
    EXPECT_TRUE(stored->status_text.Equals(u"second"));
    EXPECT_EQ(stored->status, kStatusBusy);
    Report(kMsn, ImEvent::ContactBlocked, Contact("a@b.c"));
    EXPECT_EQ(stored->blocked, 1);
    Report(kMsn, ImEvent::ContactAllowed, Contact("a@b.c"));
    EXPECT_EQ(stored->blocked, 0);

    // Events about contacts nobody reported add nothing.
    Report(kMsn, ImEvent::ContactStatus, Contact("unknown@b.c"));
    Report(kMsn, ImEvent::ContactRenamed, Contact("unknown@b.c", "x"));
    // Updates match on service and id together. Matching on the id alone would put this record's
    // default status into the Msn entry.
    Report(kIcq, ImEvent::ContactStatus, Contact("a@b.c"));  // same id, other service
    EXPECT_EQ(manager.AppContacts().Count(), 1);
    EXPECT_EQ(stored->status, kStatusBusy);
}

TEST_F(AppContactsTest, RemoveTakesOnlyThatServicesEntry) {
    Report(kMsn, ImEvent::ContactAdded, Contact("x", "msn"));
    Report(kIcq, ImEvent::ContactAdded, Contact("x", "icq"));
    Report(kIcq, ImEvent::ContactAdded, Contact("y"));
    Report(kMsn, ImEvent::ContactRemoved, Contact("x"));
    EXPECT_THAT(Ids(manager.AppContacts()), ::testing::ElementsAre("1:x", "1:y"));
    // The id "x" first resolved to the Msn entry. With that gone, the same lookup falls through to
    // the Icq one.
    EXPECT_EQ(Lookup(manager, "x")->name.ToStd(), "icq");
    Report(kMsn, ImEvent::ContactRemoved, Contact("x"));  // already gone
    EXPECT_EQ(manager.AppContacts().Count(), 2);
}

TEST_F(AppContactsTest, AServiceThatStopsOrSignsOffDropsItsContacts) {
    for (std::string_view id : {"m1", "m2"}) Report(kMsn, ImEvent::ContactAdded, Contact(id));
    // "m1" is now held by both services, so dropping Msn's contacts by id instead of by owner
    // would also take the Icq entry.
    for (std::string_view id : {"i1", "m1"})
        Report(kIcq, ImEvent::ContactAdded, Contact(id, "icq"));
    manager.Stop(kMsn);
    EXPECT_THAT(Ids(manager.AppContacts()), ::testing::ElementsAre("1:i1", "1:m1"));
    EXPECT_EQ(Lookup(manager, "m1")->name.ToStd(), "icq");
    EXPECT_EQ(Lookup(manager, "m2"), nullptr);

    // The session's own sign-off (11) ends the service the same way.
    Report(kIcq, ImEvent::ServiceOffline, Contact(""));
    // The sign-off record has an empty id, so the entries are dropped by the record's service and
    // not by contact.
    EXPECT_EQ(manager.AppContacts().Count(), 0);
    EXPECT_EQ(Lookup(manager, "i1"), nullptr);
}

TEST_F(AppContactsTest, KeptWithoutASinkBecauseTheSessionsReadIt) {
    // Without a sink the event is not shown to anyone, yet the list must still be updated from it.
    manager.SetUi(nullptr);
    Report(kIcq, ImEvent::ContactAdded, Contact("123", "n"));
    EXPECT_NE(Lookup(manager, "123"), nullptr);
}

TEST_F(AppContactsTest, BigListsStayConsistentThroughRemovalsAndADrop) {
    constexpr int kCount = 5000;
    for (int i = 0; i < kCount; ++i) {
        const std::string id = "c" + std::to_string(i);
        // Even numbers go to Msn and odd ones to Icq, which interleaves the two services with 2500
        // entries each.
        Report(i % 2 == 0 ? kMsn : kIcq, ImEvent::ContactAdded, Contact(id, id));
    }
    for (int i = 0; i < kCount; i += 10)
        Report(kMsn, ImEvent::ContactRemoved, Contact("c" + std::to_string(i)));
    // Multiples of 10 are all even, so the 500 removals all hit Msn entries: 5000 - 500 = 4500
    // remain. Stopping Msn then drops its other 2000 and leaves Icq's 2500.
    EXPECT_EQ(manager.AppContacts().Count(), kCount - kCount / 10);
    manager.Stop(kMsn);
    EXPECT_EQ(manager.AppContacts().Count(), kCount / 2);
    for (int i = 0; i < kCount; ++i) {
        const std::string id = "c" + std::to_string(i);
        // Looking up each id after so many entries were taken from between others proves that the
        // survivors are still found under their own id and the removed ones are not.
        const ContactRecord* found = Lookup(manager, id);
        if (i % 2 == 0) {
            EXPECT_EQ(found, nullptr) << id;
        } else {
            ASSERT_NE(found, nullptr) << id;
            EXPECT_EQ(found->name.ToStd(), id);
            EXPECT_EQ(found->protocol, kIcq);
        }
    }
}

// A server listing without end: each service keeps its bound, the excess is dropped (not kept,
// not shown) with one log line and one event, and another service is not touched.
TEST_F(AppContactsTest, ContactsBeyondTheBoundOfAServiceAreDroppedWithOneReport) {
    // With the bound of 20000 quoted in the log line below, this makes 20300 adds, of which c0 to
    // c19999 are kept and the last 300 are refused.
    const int32_t more = kMaxContactsPerService + 300;
    for (int32_t i = 0; i < more; ++i)
        Report(kMsn, ImEvent::ContactAdded, Contact("c" + std::to_string(i)));
    Report(kMsn, ImEvent::ContactAdded,
           Contact("c0", "known"));  // refreshing a kept one still works
    Report(kIcq, ImEvent::ContactAdded, Contact("111"));
    // The extra one is the Icq contact, which was accepted although Msn was already full.
    EXPECT_EQ(manager.AppContacts().Count(), kMaxContactsPerService + 1);
    EXPECT_EQ(manager.FindServiceContact(kMsn, "c0")->name.ToStd(), "known");
    EXPECT_EQ(manager.FindServiceContact(kMsn, "c" + std::to_string(more - 1)), nullptr);
    int shown = 0;
    int cuts = 0;
    for (const UiCall& c : ui.calls) {
        shown += c.what == "event" && c.code == ImEvent::ContactAdded ? 1 : 0;
        cuts += c.what == "event" && c.code == ImEvent::ContactListCut ? 1 : 0;
    }
    // The sink sees 20000 first adds, the refresh of c0 and the Icq contact, which makes 20002.
    // The 300 refused adds are not shown and share a single ContactListCut.
    EXPECT_EQ(shown, kMaxContactsPerService + 2);
    EXPECT_EQ(cuts, 1);
    EXPECT_THAT(
        ui.LogLines(),
        ::testing::Contains("the server lists more than 20000 contacts: the rest are dropped"));
}

// A session passes on the size a server announces for its list: room is made at once, but never
// for more than the service may still keep, whatever the server claims.
TEST_F(AppContactsTest, RoomForAnAnnouncedListStaysWithinTheBoundOfTheService) {
    for (int32_t i = 0; i < 100; ++i)
        Report(kMsn, ImEvent::ContactAdded, Contact("c" + std::to_string(i)));
    Report(kIcq, ImEvent::ContactAdded, Contact("111"));
    // The claim does not fit in 32 bits. Cutting 2^40 down to an int32_t before applying the bound
    // would give 0, and no room would be made.
    Session(kMsn)->ExpectContacts(int64_t{1} << 40);
    const int32_t room = manager.AppContacts().Capacity();
    EXPECT_GE(room, kMaxContactsPerService);
    // 101 entries are stored, 100 of them Msn's. Msn may add 19900 more, so the capacity may reach
    // 20001 at most.
    EXPECT_LE(room, 101 + kMaxContactsPerService - 100);  // the 100 held count against it
    // A negative or zero announcement changes nothing: it neither fails nor gives back room
    // already made.
    Session(kMsn)->ExpectContacts(-5);
    Session(kMsn)->ExpectContacts(0);
    EXPECT_EQ(manager.AppContacts().Capacity(), room);
    for (int32_t i = 100; i < 200; ++i)
        Report(kMsn, ImEvent::ContactAdded, Contact("c" + std::to_string(i)));
    EXPECT_EQ(manager.AppContacts().Count(), 201);
    EXPECT_EQ(manager.AppContacts().Capacity(), room);  // taken from the room made
    EXPECT_EQ(manager.FindServiceContact(kMsn, "c150")->id.ToStd(), "c150");
}

}  // namespace
}  // namespace quillo::testing
