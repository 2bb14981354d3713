// The application object from start-up to shutdown: the window, the list options, auto-connect,
// the timers kept while another program is active, coming to the front, and the settings
// written at the end.
#include <gmock/gmock.h>

#include <QAction>
#include <QEvent>
#include <QMenuBar>

#include "lang/resource_ids.h"
#include "tests/ui/ui_fixture.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ApplicationTest = UiFixture;

TEST_F(ApplicationTest, StartShowsTheWindowAndAppliesOnlineOnlyBeforeWithGroups) {
    app_->Settings().SetOnlineOnly(true);
    app_->Start();
    const ui::MainWindow& window = app_->Window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Quillo");
    EXPECT_EQ(window.objectName(), "QuilloContactListWindow");
    // The list's area: the list itself, or the welcome pane before any account has a login.
    EXPECT_TRUE(window.centralWidget()->isAncestorOf(list_->Widget()));
    EXPECT_TRUE(window.ShowsWelcome());
    ASSERT_NE(window.menuBar(), nullptr);
    EXPECT_EQ(window.menuBar()->actions().size(), 2);
    EXPECT_THAT(Take("list"), ElementsAre("list online only 1", "list groups 0"));
}

TEST_F(ApplicationTest, AutoconnectAsksEveryServiceForItsSavedStatusWithoutPrompting) {
    CompleteAccounts({kIcq, kMsn});
    for (const auto& [service, status] :
         {std::pair{kIcq, kStatusAway}, std::pair{kMsn, kStatusOffline},
          std::pair{kYahoo, kStatusOnline}}) {
        AccountRecord account = app_->Settings().LoadAccount(service);
        account.status = status;
        app_->Settings().SaveAccount(account);
    }
    app_->Settings().SetAutoconnect(true);
    app_->Start();
    // A stored offline reads as online; Yahoo has no login and is skipped without a message.
    EXPECT_THAT(Take("start"), ElementsAre("start 1 5 ", "start 3 1 "));
    EXPECT_THAT(presenter_.shown, IsEmpty());
}

TEST_F(ApplicationTest, WithoutAutoconnectNothingStarts) {
    CompleteAccounts({kIcq});
    app_->Start();
    EXPECT_THAT(Take("start"), IsEmpty());
}

TEST_F(ApplicationTest, TheSettingsAreWrittenWhenTheApplicationEnds) {
    app_->Start();
    app_->Settings().SetAutoconnect(true);
    Run(res::kCmdExit);
    EXPECT_EQ(quits_, 1);
    const std::string file = folder_.Path("quillo.cfg");
    EXPECT_EQ(ReadAll(file).find("Autoconnect:1"), std::string::npos);
    app_.reset();
    EXPECT_NE(ReadAll(file).find("Autoconnect:1"), std::string::npos);
}

TEST_F(ApplicationTest, ChangesAreWrittenShortlyWhileTheProgramRuns) {
    app_->Start();
    const std::string file = folder_.Path("quillo.cfg");
    app_->Settings().SetAutoconnect(true);
    app_->Settings().SetAttempts(7);
    EXPECT_EQ(ReadAll(file).find("Autoconnect:1"), std::string::npos);
    for (int period = 0; period < 4; ++period) {
        clock_.Advance(platform::Timers::kSystemPeriodMs);
        loop_.timers().RunDue();
    }
    EXPECT_NE(ReadAll(file).find("Autoconnect:1"), std::string::npos);
    EXPECT_NE(ReadAll(file).find("Attempts:7"), std::string::npos);
    EXPECT_THAT(presenter_.shown, IsEmpty());
}

TEST_F(ApplicationTest, StoredPasswordNoKeyReadsIsNamedAtStart) {
    app_.reset();
    WriteAll(folder_.Path("quillo.cfg"), "MSN_passwd:enc1:" + std::string(60, 'A') + "\r");
    MakeApp();
    app_->Start();
    EXPECT_THAT(presenter_.Texts(),
                ElementsAre(QStringLiteral("the stored MSN password could not be read")));
}

TEST_F(ApplicationTest, ClosingTheWindowEndsTheProgram) {
    app_->Start();
    app_->Window().close();
    EXPECT_EQ(quits_, 1);
}

TEST_F(ApplicationTest, LeavingForAnotherProgramKeepsTheTimersAndComingBackReleasesHeldOnes) {
    CompleteAccounts({kAol});
    app_->Requests().Request(kAol, kStatusOnline);
    ASSERT_TRUE(loop_.timers().AnyRunning());

    // No window of the program is active: the one deactivated lost to another program. The
    // connections' timers keep running.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&app_->Window(), &deactivate);
    EXPECT_TRUE(loop_.timers().AnyRunning());
    EXPECT_TRUE(app_->Manager().Timer()->Running());

    // Timers held by the timer command start again when the program comes back from outside.
    Run(res::kCmdToggleTimers);
    ASSERT_FALSE(loop_.timers().AnyRunning());
    QCoreApplication::sendEvent(&app_->Window(), &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&app_->Window(), &activate);
    EXPECT_TRUE(app_->States().Blinking());
    EXPECT_TRUE(app_->Manager().Timer()->Running());
    Run(res::kCmdToggleTimers);  // the toggle's next use resumes (nothing left to resume)

    // Coming back from a window of the program itself releases nothing.
    Run(res::kCmdToggleTimers);
    QCoreApplication::sendEvent(&app_->Window(), &activate);
    EXPECT_FALSE(loop_.timers().AnyRunning());
}

TEST_F(ApplicationTest, BringingToTheFrontRestoresTheWindowThenTheOpenChatOrDialog) {
    app_->Start();
    app_->Window().showMinimized();
    app_->BringToFront();
    EXPECT_FALSE(app_->Window().isMinimized());
    EXPECT_TRUE(app_->Window().isVisible());
    EXPECT_THAT(Take("chat front"), ElementsAre("chat front"));

    chats_->open = true;
    app_->BringToFront();
    EXPECT_THAT(Take(), ElementsAre("chat front"));
    chats_->open = false;
    app_->BringToFront();
    EXPECT_THAT(Take(), ElementsAre("chat front", "dialog front"));
}

}  // namespace
}  // namespace quillo::testing
