// Asking for statuses: one service at a time through requestStatus, and every service at once
// through the all-services commands with their substitutions and order.
#include <gmock/gmock.h>

#include "lang/resource_ids.h"
#include "tests/ui/ui_fixture.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using StatusRequestTest = UiFixture;

// Drives the request object and the command runner against logging sessions and compares the lines
// left in the shared log. A start line means that a session was connected, a status line that a
// running one was told a new status, and a list clear line that a service stopped. Numbers in the
// lines are the service and then the status: start 5 5 is Jabber going away. Take empties the log
// as it reads it, so a bare Take before a step throws away the setup's lines.
TEST_F(StatusRequestTest, AnOfflineServiceStartsWithItsStoredAccountTheStatusAndTheText) {
    CompleteAccounts({kJabber});
    app_->Requests().Request(kJabber, kStatusAway, u"At lunch");
    EXPECT_THAT(Take("start"), ElementsAre("start 5 5 At lunch"));
    EXPECT_EQ(app_->States().RequestedStatus(kJabber), kStatusAway);
    EXPECT_EQ(app_->States().StateOf(kJabber), ui::ConnectionState::kConnecting);
}

TEST_F(StatusRequestTest, AConnectedServiceGetsTheStatusWithoutRestarting) {
    Connect(kMsn);
    Take();
    app_->Requests().Request(kMsn, kStatusBusy, u"Meeting");
    EXPECT_THAT(Take(), ElementsAre("status 3 2 Meeting"));
    // ICQ takes no text.
    Connect(kIcq);
    Take();
    app_->Requests().Request(kIcq, kStatusNotAvailable, u"ignored");
    // ICQ goes through SetStatus, whose line ends at the number; the call with a text would have
    // logged "status 1 4 ignored".
    EXPECT_THAT(Take(), ElementsAre("status 1 4"));
}

TEST_F(StatusRequestTest, FreeForChatIsOnlyRemembered) {
    CompleteAccounts({kYahoo});
    // The account is complete, so the service stays stopped because of the status and not for want
    // of a login.
    app_->Requests().Request(kYahoo, kStatusFreeForChat);
    EXPECT_EQ(app_->States().RequestedStatus(kYahoo), kStatusFreeForChat);
    EXPECT_FALSE(app_->Manager().IsRunning(kYahoo));

    Connect(kIcq);
    Take();
    app_->Requests().Request(kIcq, kStatusFreeForChat);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(app_->States().StateOf(kIcq), ui::ConnectionState::kConnected);
}

TEST_F(StatusRequestTest, OfflineStopsAConnectingOrConnectedServiceOnly) {
    CompleteAccounts({kAol});
    app_->Requests().Request(kAol, kStatusOffline);
    // Nothing ran, so nothing is cleared. This Take also empties the log for the exact match at
    // the end of the test.
    EXPECT_THAT(Take("list clear"), IsEmpty());

    app_->Requests().Request(kAol, kStatusOnline);
    app_->Requests().Request(kAol, kStatusOffline);
    EXPECT_FALSE(app_->Manager().IsRunning(kAol));
    EXPECT_EQ(app_->States().StateOf(kAol), ui::ConnectionState::kOffline);
    EXPECT_THAT(Take("list clear"), ElementsAre("list clear 2"));
}

struct AllServicesCase {
    uint32_t command;
    std::vector<std::string> starts;  // Jabber, Google Talk, MSN, Yahoo, ICQ, AOL
};

TEST_F(StatusRequestTest, AllServicesCommandsAskEveryServiceInTheirOrder) {
    // Two commands substitute: not available (4) becomes away (5) for Google Talk and AOL, and
    // busy (2) becomes online (1) for AOL.
    const AllServicesCase cases[] = {
        {res::kCmdAllOnline, {"5 1", "6 1", "3 1", "4 1", "1 1", "2 1"}},
        {res::kCmdAllAway, {"5 5", "6 5", "3 5", "4 5", "1 5", "2 5"}},
        {res::kCmdAllNotAvailable, {"5 4", "6 5", "3 4", "4 4", "1 4", "2 5"}},
        {res::kCmdAllBusy, {"5 2", "6 2", "3 2", "4 2", "1 2", "2 1"}},
        {res::kCmdAllInvisible, {"5 6", "6 6", "3 6", "4 6", "1 6", "2 6"}},
    };
    CompleteAccounts({kIcq, kAol, kMsn, kYahoo, kJabber, kGoogleTalk});
    for (const AllServicesCase& c : cases) {
        // The services must be stopped between rounds: a running one would get a status line
        // instead of a start line, and the match below would miss it.
        Run(res::kCmdAllOffline);
        Take();
        Run(c.command);
        std::vector<std::string> expected;
        // The trailing space is part of the line, because the session logs a space before the
        // status text even when that is empty.
        for (const std::string& s : c.starts) expected.push_back("start " + s + " ");
        EXPECT_THAT(Take("start"), ElementsAreArray(expected)) << c.command;
    }
}

TEST_F(StatusRequestTest, AllOfflineStopsEveryServiceAndRemembersOffline) {
    Connect(kIcq);
    Connect(kGoogleTalk);
    Take();
    Run(res::kCmdAllOffline);
    // The stops follow the same order as the starts, so Google Talk comes before ICQ although ICQ
    // was connected first.
    EXPECT_THAT(Take("list clear"), ElementsAre("list clear 6", "list clear 1"));
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        EXPECT_EQ(app_->States().RequestedStatus(service), kStatusOffline);
        EXPECT_FALSE(app_->Manager().IsRunning(service));
    }
}

TEST_F(StatusRequestTest, AllServicesWithoutAnyCompleteAccountSaySoAndOpenTheIcqAccount) {
    Run(res::kCmdAllOnline);
    EXPECT_THAT(presenter_.Texts(), ElementsAre(Text(res::kStrNoCompleteAccount)));
    EXPECT_THAT(Take("dialog"), ElementsAre("dialog account 1"));
    EXPECT_FALSE(app_->Manager().IsRunning(kIcq));
}

TEST_F(StatusRequestTest, AllServicesSkipIncompleteAccountsSilentlyAndPromptAgainAfterwards) {
    CompleteAccounts({kMsn});
    Run(res::kCmdAllAway);
    EXPECT_THAT(Take("start"), ElementsAre("start 3 5 "));
    EXPECT_THAT(presenter_.Shown(), IsEmpty());
    // Prompting has to be on after the command, since the Yahoo request below expects its message.
    EXPECT_TRUE(app_->Sink().PromptOnIncompleteAccount());

    // A single-service request for an incomplete account is reported, with its dialog.
    Run(res::kCmdYahooOnline);
    EXPECT_THAT(presenter_.Texts(), ElementsAre(Text(res::kStrIncompleteAccountBefore) + "Yahoo!" +
                                                Text(res::kStrIncompleteAccountAfter)));
    EXPECT_THAT(Take("dialog"), ElementsAre("dialog account 4"));
}

}  // namespace
}  // namespace quillo::testing
