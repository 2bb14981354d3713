// The main window's command table: dialogs, chats, the contact commands and their checks, the
// timers toggle and exit.
#include <gmock/gmock.h>

#include "lang/resource_ids.h"
#include "tests/ui/ui_fixture.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the main window's commands by number and checks what each one sets off: a line in the
// fixture's log for dialogs, chats and session requests, or a box in presenter_ when a check stops
// it. The contact commands work on the selection of the fake list, which Select fills, and on
// which services are connected, so tests arrange both before calling Run. Take after Connect drops
// the lines that connecting left behind.
class CommandTest : public UiFixture {
  protected:
    void Select(int32_t service, StrView8 id) {
        ContactRecord contact(service);
        contact.id = id;
        contact.name = "Name";
        list_->selected = contact;
    }
};

struct DialogCase {
    uint32_t command;
    const char* line;
};

TEST_F(CommandTest, DialogCommandsOpenTheirDialogs) {
    const DialogCase cases[] = {
        {res::kCmdAbout, "dialog about"},
        {res::kCmdOptions, "dialog options"},
        {res::kCmdSounds, "dialog sounds"},
        {res::kCmdAccountIcq, "dialog account 1"},
        {res::kCmdAccountAol, "dialog account 2"},
        {res::kCmdAccountMsn, "dialog account 3"},
        {res::kCmdAccountYahoo, "dialog account 4"},
        {res::kCmdAccountJabber, "dialog account 5"},
        {res::kCmdAccountGoogle, "dialog account 6"},
        {res::kCmdCustomMsn, "dialog custom 3"},
        {res::kCmdCustomAol, "dialog custom 2"},
        {res::kCmdCustomYahoo, "dialog custom 4"},
        {res::kCmdCustomJabber, "dialog custom 5"},
        {res::kCmdCustomGoogle, "dialog custom 6"},
    };
    for (const DialogCase& c : cases) {
        // The log is emptied for each command, so the one expected line also proves that nothing
        // else was opened. The number in it is the service.
        Run(c.command);
        EXPECT_THAT(Take(), ElementsAre(c.line)) << c.command;
    }
}

TEST_F(CommandTest, ContactCommandsAndChatsNeedAConnectedService) {
    // A valid contact is selected, so the missing connection is the only thing that can stop the
    // commands.
    Select(kMsn, "bob@x");
    for (uint32_t command :
         {res::kCmdAddContact, res::kCmdRenameContact, res::kCmdRemoveContact, res::kCmdChats}) {
        Run(command);
    }
    EXPECT_THAT(Take(), IsEmpty());
    ASSERT_EQ(presenter_.Shown().size(), 4u);
    for (const ShownMessage& m : presenter_.Shown()) {
        EXPECT_EQ(m.text, Text(res::kStrNoServiceConnected));
        EXPECT_EQ(m.icon, platform::MessageIcon::kStop);
    }

    // One connected service is enough, even though the selected contact belongs to another: Jabber
    // is online while the contact is from MSN.
    Connect(kJabber);
    Take();
    Run(res::kCmdAddContact);
    Run(res::kCmdChats);
    EXPECT_THAT(Take(), ElementsAre("dialog add", "chat show"));
}

TEST_F(CommandTest, RenameOffersTheDialogExceptForYahooAndAolContacts) {
    Connect(kMsn);
    Take();
    Select(kMsn, "bob@x");
    Run(res::kCmdRenameContact);
    EXPECT_THAT(Take(), ElementsAre("dialog rename 3 bob@x"));

    // Neither Yahoo nor AOL is connected here, but MSN is, so the box is the one about renaming
    // and not the one about a missing connection.
    for (int32_t service : {kYahoo, kAol}) {
        Select(service, "someone");
        Run(res::kCmdRenameContact);
    }
    EXPECT_THAT(Take(), IsEmpty());
    ASSERT_EQ(presenter_.Shown().size(), 2u);
    EXPECT_EQ(presenter_.Shown()[1].text, Text(res::kStrRenameNotOffered));
    EXPECT_EQ(presenter_.Shown()[1].icon, platform::MessageIcon::kExclamation);
}

TEST_F(CommandTest, RemoveSendsTheSelectedContactWithoutAsking) {
    Connect(kMsn);
    Take();
    Select(kMsn, "bob@x");
    Run(res::kCmdRemoveContact);
    EXPECT_THAT(Take(), ElementsAre("remove 3 bob@x"));
    EXPECT_THAT(presenter_.Shown(), IsEmpty());
}

TEST_F(CommandTest, ContactCommandsWithoutASelectedContactWithAnIdDoNothing) {
    Connect(kMsn);
    Take();
    // Nothing has been selected yet; the steps below repeat this with a contact whose id is empty.
    // Both cases end without a box or a request.
    Run(res::kCmdRemoveContact);
    Select(kMsn, "");
    Run(res::kCmdRemoveContact);
    Run(res::kCmdRenameContact);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_THAT(presenter_.Shown(), IsEmpty());
}

TEST_F(CommandTest, TheTimersToggleHoldsAndReleasesEveryProgramTimer) {
    CompleteAccounts({kIcq});
    app_->Requests().Request(kIcq, kStatusOnline);
    // Both timers must be seen at work first, otherwise finding none running after the toggle
    // would prove nothing.
    ASSERT_TRUE(app_->States().Blinking());
    ASSERT_TRUE(app_->Manager().Timer()->Running());

    Run(res::kCmdToggleTimers);
    EXPECT_TRUE(app_->Commands().TimersSuspended());
    EXPECT_FALSE(loop_.timers().AnyRunning());
    // A second passes and the timers are ticked, so a blink timer that was still alive could have
    // changed the phase.
    clock_.Advance(1000);
    loop_.timers().Tick();
    EXPECT_FALSE(app_->States().BlinkPhase());

    // The same command releases what it held: the blinking and the manager's timer go on without a
    // new request.
    Run(res::kCmdToggleTimers);
    EXPECT_TRUE(app_->States().Blinking());
    EXPECT_TRUE(app_->Manager().Timer()->Running());
}

TEST_F(CommandTest, EveryCommandButExitAndAboutPromptsForIncompleteAccountsAgain) {
    // Switched off by hand; about and exit must leave it so, while options stands for the commands
    // that switch it on again.
    app_->Sink().SetPromptOnIncompleteAccount(false);
    Run(res::kCmdAbout);
    Run(res::kCmdExit);
    EXPECT_FALSE(app_->Sink().PromptOnIncompleteAccount());
    Run(res::kCmdOptions);
    EXPECT_TRUE(app_->Sink().PromptOnIncompleteAccount());
}

TEST_F(CommandTest, ExitHidesTheWindowAndEndsTheLoop) {
    // Start shows the window, which has to be visible before hiding it can be checked.
    app_->Start();
    ASSERT_TRUE(app_->Window().isVisible());
    Run(res::kCmdExit);
    EXPECT_FALSE(app_->Window().isVisible());
    EXPECT_EQ(quits_, 1);
}

}  // namespace
}  // namespace quillo::testing
