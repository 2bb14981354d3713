// Start, Stop and the commands the user interface sends down to the sessions.
#include <gtest/gtest.h>

#include <string_view>

#include "tests/core/session_manager_fakes.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(SessionManagerTest, ConstructionWritesTheCodepageSettingBackUnchanged) {
    MemorySettings fresh;
    fresh.values["Codepage"] = "1251";
    SessionManager other(fresh, timers);
    EXPECT_EQ(fresh.values["Codepage"], "1251");
    // With no stored value the constructor still writes the key, as "0", so the setting exists
    // after the first run.
    MemorySettings empty;
    SessionManager third(empty, timers);
    EXPECT_EQ(empty.values["Codepage"], "0");
}

TEST_F(SessionManagerTest, StartSavesCreatesConnectsAndTellsTheUi) {
    AccountRecord account = Complete(kJabber);
    account.code = static_cast<ImEvent>(99);
    EXPECT_EQ(manager.Start(account), StartResult::kStarted);
    ASSERT_NE(Session(kJabber), nullptr);
    EXPECT_THAT(log, ElementsAre("5:connect"));
    EXPECT_THAT(ui.calls, ElementsAre(Starting(kJabber)));
    EXPECT_THAT(ui.started_codes,
                ElementsAre(ImEvent::None));  // the working copy, not the caller's record
    ASSERT_EQ(settings.saved.size(), 1u);
    EXPECT_EQ(settings.saved[0].login.ToStd(), "login");
    // The session works on the manager's own copy of the account.
    EXPECT_NE(&Session(kJabber)->Account(), &account);
    EXPECT_EQ(manager.Account(kJabber), &Session(kJabber)->Account());
    ASSERT_NE(manager.Timer(), nullptr);
    EXPECT_TRUE(manager.Timer()->Running());
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalMs);
}

// Login and password for an account that lacks at least one of them.
struct IncompleteCase {
    std::string_view login;
    std::string_view password;
};

class IncompleteAccountTest : public SessionManagerTest,
                              public ::testing::WithParamInterface<IncompleteCase> {};

TEST_P(IncompleteAccountTest, ReportsTheAccountIncompleteAndCreatesOnlyTheTimer) {
    AccountRecord account(kMsn, "host", 1, GetParam().login, GetParam().password, 1, 10);
    EXPECT_EQ(manager.Timer(), nullptr);
    EXPECT_EQ(manager.Start(account), StartResult::kIncomplete);
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::AccountIncomplete, kMsn)));
    EXPECT_EQ(created[kMsn], 0);
    EXPECT_FALSE(manager.IsRunning(kMsn));
    EXPECT_EQ(manager.Account(kMsn), nullptr);
    ASSERT_NE(manager.Timer(), nullptr);
    EXPECT_TRUE(manager.Timer()->Running());
    EXPECT_EQ(settings.saved.size(), 1u);  // the keys are stored before the check
}

INSTANTIATE_TEST_SUITE_P(EmptyFields, IncompleteAccountTest,
                         ::testing::Values(IncompleteCase{"", "secret"}, IncompleteCase{"me", ""},
                                           IncompleteCase{"", ""}));

TEST_F(SessionManagerTest, StartWithoutFactoryLeavesTheSlotEmpty) {
    MemorySettings fresh;
    SessionManager bare(fresh, timers);
    bare.SetUi(&ui);
    EXPECT_EQ(bare.Start(Complete(kYahoo)), StartResult::kNoSession);
    EXPECT_FALSE(bare.IsRunning(kYahoo));
    EXPECT_EQ(bare.Account(kYahoo), nullptr);
    // A missing factory is reported through the return value alone; the user interface hears
    // nothing.
    EXPECT_TRUE(ui.calls.empty());

    // A factory may return null. The manager treats that like a missing factory and again keeps no
    // account in the slot.
    bare.RegisterFactory(kYahoo, [](SessionHost&, AccountRecord&, SettingsAccess&) {
        return std::unique_ptr<ImSession>();  // could not be made
    });
    EXPECT_EQ(bare.Start(Complete(kYahoo)), StartResult::kNoSession);
    EXPECT_EQ(bare.Account(kYahoo), nullptr);
}

TEST_F(SessionManagerTest, StartOfARunningServiceReplacesItsSessionWithTheNewAccount) {
    manager.Start(Complete(kMsn));
    AccountRecord away = Complete(kMsn);
    away.status = kStatusAway;
    manager.Start(away);
    EXPECT_EQ(live.size(), 1u);
    ASSERT_NE(Session(kMsn), nullptr);
    EXPECT_EQ(Session(kMsn)->Account().status, kStatusAway);
    EXPECT_THAT(log, ElementsAre("3:connect", "3:destroy", "3:connect"));
    EXPECT_THAT(ui.calls, ElementsAre(Starting(kMsn), Event(ImEvent::ServiceOffline, kMsn),
                                      Offline(kMsn), Starting(kMsn)));
}

TEST_F(SessionManagerTest, StopDestroysTheSessionAndReportsTheServiceOffline) {
    manager.Start(Complete(kAol));
    ui.calls.clear();
    manager.Stop(kAol);
    EXPECT_TRUE(live.empty());
    EXPECT_FALSE(manager.IsRunning(kAol));
    EXPECT_EQ(manager.Account(kAol), nullptr);
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::ServiceOffline, kAol), Offline(kAol)));

    ui.calls.clear();
    manager.Stop(kAol);  // nothing runs any more
    manager.Stop(42);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(SessionManagerTest, StopKeepingTheAccountLeavesTheCopyInTheSlot) {
    manager.Start(Complete(kIcq));
    const AccountRecord* copy = manager.Account(kIcq);
    manager.Stop(kIcq, /*keep_account=*/true);
    EXPECT_FALSE(manager.IsRunning(kIcq));
    // Comparing pointers shows that the very same record stays in the slot, not a new copy.
    // Pointers taken before such a Stop remain usable.
    EXPECT_EQ(manager.Account(kIcq), copy);
}

TEST_F(SessionManagerTest, CommandsReachTheSessionOfTheirService) {
    for (int32_t service : {kAol, kMsn}) manager.Start(Complete(service));
    log.clear();

    ContactRecord contact(kAol);
    contact.id = "buddy";
    contact.name = "New Name";
    manager.RenameContact(contact);  // AOL like every other service
    manager.AddContact(contact);
    manager.RemoveContact(contact);
    contact.code = ImEvent::AuthorisationGrant;
    manager.AnswerAuthorisation(contact);
    MessageRecord message(contact);
    message.SetText("hello");
    manager.SendMessage(message);
    ContactRecord msn(kMsn);
    msn.id = "someone@example.com";
    manager.BlockContact(msn);
    manager.UnblockContact(msn);

    EXPECT_THAT(log, ElementsAre("2:rename buddy New Name", "2:add buddy", "2:remove buddy",
                                 "2:answer buddy 13", "2:send buddy hello",
                                 "3:block someone@example.com", "3:unblock someone@example.com"));
}

TEST_F(SessionManagerTest, CommandsForAServiceWithoutSessionAreIgnored) {
    ContactRecord contact(kYahoo);
    contact.id = "x";
    contact.name = "y";
    manager.AddContact(contact);
    manager.RemoveContact(contact);
    manager.RenameContact(contact);
    manager.AnswerAuthorisation(contact);
    MessageRecord message(contact);
    message.SetText("t");
    manager.SendMessage(message);
    // Without a session the new status is dropped: it is neither saved nor applied at a later
    // start.
    manager.SetStatus(kYahoo, kStatusAway, "out");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_TRUE(settings.saved.empty());
}

struct EmptyFieldCase {
    std::string_view command;
    std::string_view id;
    std::string_view name_or_text;
    ImEvent code;
};

void PrintTo(const EmptyFieldCase& c, std::ostream* out) {
    *out << c.command << " " << EventNumber(c.code);
}

class EmptyFieldTest : public SessionManagerTest,
                       public ::testing::WithParamInterface<EmptyFieldCase> {};

TEST_P(EmptyFieldTest, RaisesItsCodeAndDoesNotReachTheSession) {
    manager.Start(Complete(kMsn));
    // Start itself logs a connect and makes a call to the user interface. Both lists are emptied
    // so that the checks below see the command alone.
    log.clear();
    ui.calls.clear();
    const EmptyFieldCase& c = GetParam();
    ContactRecord contact(kMsn);
    contact.id = c.id;
    contact.name = c.name_or_text;
    const std::string_view command = c.command;
    if (command == "send") {
        MessageRecord message(contact);
        message.SetText(c.name_or_text);
        manager.SendMessage(message);
    } else if (command == "add") {
        manager.AddContact(contact);
    } else if (command == "remove") {
        manager.RemoveContact(contact);
    } else {
        manager.RenameContact(contact);
    }
    EXPECT_TRUE(log.empty());
    // Exactly one report, even when two fields are empty. The assertion also has to stop the test
    // here, because the next lines read the first element.
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].code, c.code);
    EXPECT_EQ(ui.calls[0].service, kMsn);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, EmptyFieldTest,
    ::testing::Values(EmptyFieldCase{"send", "a@b.c", "", ImEvent::EmptyMessageText},
                      EmptyFieldCase{"send", "", "", ImEvent::EmptyMessageText},
                      EmptyFieldCase{"send", "", "hi", ImEvent::EmptyMessageRecipient},
                      EmptyFieldCase{"add", "", "n", ImEvent::AddContactNoId},
                      EmptyFieldCase{"remove", "", "n", ImEvent::RemoveContactNoId},
                      EmptyFieldCase{"rename", "", "n", ImEvent::RenameContactNoId},
                      EmptyFieldCase{"rename", "", "", ImEvent::RenameContactNoId},
                      EmptyFieldCase{"rename", "a@b.c", "", ImEvent::RenameContactNoName}));

// What a status change should lead to for one service: the call its session receives and the text
// its account keeps.
struct SetStatusCase {
    int32_t service;
    std::string_view call;         // what the session gets
    std::string_view stored_text;  // the account's status text afterwards
};

void PrintTo(const SetStatusCase& c, std::ostream* out) { *out << "service " << c.service; }

class SetStatusTest : public SessionManagerTest,
                      public ::testing::WithParamInterface<SetStatusCase> {};

TEST_P(SetStatusTest, ReachesTheSessionAndSavesTheStatus) {
    const SetStatusCase& c = GetParam();
    manager.Start(Complete(c.service));
    log.clear();
    // Start has already saved the account once, so without this the count below would be 2.
    settings.saved.clear();
    manager.SetStatus(c.service, kStatusAway, "gone fishing");
    EXPECT_THAT(log, ElementsAre(std::to_string(c.service) + ":" + std::string(c.call)));
    EXPECT_EQ(manager.Account(c.service)->status, kStatusAway);
    // For ICQ the text is not merely left unsent; the account does not keep it either, so its
    // stored text stays empty.
    EXPECT_EQ(manager.Account(c.service)->status_text.ToStd(), c.stored_text);
    ASSERT_EQ(settings.saved.size(), 1u);
    // The status is saved as part of the change, so it is not lost if the program ends without a
    // Stop.
    EXPECT_EQ(settings.saved[0].status, kStatusAway);
}

// ICQ sends no status text, every other service does.
INSTANTIATE_TEST_SUITE_P(
    Services, SetStatusTest,
    ::testing::Values(SetStatusCase{kIcq, "status 5", ""},
                      SetStatusCase{kAol, "status_text 5 gone fishing", "gone fishing"},
                      SetStatusCase{kGoogleTalk, "status_text 5 gone fishing", "gone fishing"}));

TEST_F(SessionManagerTest, ServiceNames) {
    EXPECT_TRUE(manager.ServiceName(kGoogleTalk).Equals(u"Google Talk"));
    EXPECT_TRUE(manager.ServiceName(kYahoo).Equals(u"Yahoo"));
    EXPECT_TRUE(manager.ServiceName(0).Equals(u"UNKNOWN"));
    EXPECT_TRUE(manager.ServiceName(7).Equals(u"UNKNOWN"));
}

TEST_F(SessionManagerTest, SentMessagesAreNumberedAndTypingIsThrottledToReadySessions) {
    // Keeps the session in the state between connecting and being signed on, until the test calls
    // BecomeReady.
    sessions_ready_on_connect = false;
    ASSERT_EQ(manager.Start(Complete(kJabber)), StartResult::kStarted);
    ContactRecord ann(kJabber);
    ann.id = "ann@x";
    // Not signed on yet: typing is dropped, not kept for later.
    manager.UserTyping(ann);
    Session(kJabber)->BecomeReady();
    MessageRecord message(ann);
    message.SetText("one");
    // Numbering starts at 1, which leaves 0 free to mean that the message was refused.
    EXPECT_EQ(manager.SendMessage(message), 1u);
    message.local_id = 40;  // a number the caller gave is kept
    EXPECT_EQ(manager.SendMessage(message), 40u);
    EXPECT_EQ(manager.SendMessage(MessageRecord(ann)), 0u);  // no text: refused, no number
    // The session gets the same numbers the caller was given, and the refused message never
    // reaches it.
    EXPECT_EQ(Session(kJabber)->sent_numbers, (std::vector<uint32_t>{1, 40}));

    manager.UserTyping(ann);
    RunFor(1000);
    // A second key press one second after the first sends no further "typing 1". Once the user has
    // been quiet for a while, "typing 2" follows by itself during the longer run below.
    manager.UserTyping(ann);
    RunFor(5200);
    std::vector<std::string> typing;
    // The log also holds the connect and the sent messages, so just the typing entries are picked
    // out. A call made before sign-on and kept for later would appear here as an extra entry.
    for (const std::string& call : log)
        if (call.find("typing") != std::string::npos) typing.push_back(call);
    EXPECT_EQ(typing, (std::vector<std::string>{"5:typing ann@x 1", "5:typing ann@x 2"}));
}

}  // namespace
}  // namespace quillo::testing
