// Custom statuses in the status menu: a status with custom texts becomes a submenu and turns
// back into a plain item with its last one; the stored entries get their items at start-up;
// choosing an item sets the status with its text; a save the store refuses is told.
#include <gmock/gmock.h>

#include <QAction>
#include <QMenu>

#include "lang/resource_ids.h"
#include "platform/qt/command_menu_bar.h"
#include "tests/ui/ui_fixture.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks how custom statuses show up in the status menu, what choosing them asks of the sessions,
// and how they are loaded and saved. Entries go in through Items() or, before the application is
// made again, through a separate store on the same folder; the tests then look at the menu's
// actions and the command numbers, which begin at 55555. Choose triggers an action and reads the
// resulting requests from the fixture's log, so it also empties that log.
class CustomStatusMenuTest : public UiFixture {
  protected:
    // CustomStatuses() is null when there is no contact list, so a test of that case must ask app_
    // directly instead of calling this.
    ui::CustomStatusItems& Items() { return *app_->CustomStatuses(); }
    QAction* StatusItem(int32_t service, int32_t kind) {
        return app_->StatusMenu()->StatusItem(service, kind);
    }

    static std::vector<QString> Texts(const QMenu& menu) {
        std::vector<QString> texts;
        for (const QAction* action : menu.actions())
            texts.push_back(platform::CommandMenuBar::ItemText(*action));
        return texts;
    }

    // Chooses the item as the user would and returns the statuses the sessions were asked for.
    std::vector<std::string> Choose(QAction* item) {
        // Drops lines left by earlier steps, so that the result belongs to this item alone. Events
        // are drained after the trigger because requests may only be logged once they have run.
        Take();
        item->trigger();
        DrainEvents();
        std::vector<std::string> asked;
        for (const std::string& line : Take()) {
            // rfind with position 0 matches only at the beginning of the line, so "status 5 2
            // Coding" is kept while a line like "list status 5 ann@x 5" is not.
            if (line.rfind("start", 0) == 0 || line.rfind("status", 0) == 0) asked.push_back(line);
        }
        return asked;
    }
};

TEST_F(CustomStatusMenuTest, TheFirstEntryMakesASubmenuAndTheLastOneGoingMakesItPlainAgain) {
    CompleteAccounts({kMsn});
    QMenu* msn = app_->StatusMenu()->ServiceMenu(kMsn);
    ASSERT_NE(msn, nullptr);
    // The count and the label are taken before the first entry, to prove at the end that the menu
    // went back to exactly this state.
    const int msn_items = static_cast<int>(msn->actions().size());
    const QString away = platform::CommandMenuBar::ItemText(*StatusItem(kMsn, kStatusAway));

    const CustomStatus* meeting = Items().Add(kMsn, kStatusAway, u"In a meeting", 1);
    ASSERT_NE(meeting, nullptr);
    EXPECT_EQ(meeting->command_id, 55555);
    // Looked up again after the change, as further down, so the test does not rely on the earlier
    // QAction still being the one in the menu.
    QAction* item = StatusItem(kMsn, kStatusAway);
    ASSERT_NE(item->menu(), nullptr);
    EXPECT_EQ(platform::CommandMenuBar::ItemText(*item), away);
    EXPECT_THAT(Texts(*item->menu()), ElementsAre(Text(res::kStrPlainStatus), "In a meeting"));
    // The fields are service 3, status 5 and the text. The plain item sends an empty text, which
    // leaves the trailing space; the line says "start" because MSN is not connected.
    EXPECT_THAT(Choose(item->menu()->actions()[0]), ElementsAre("start 3 5 "));
    EXPECT_THAT(Choose(item->menu()->actions()[1]), ElementsAre("start 3 5 In a meeting"));

    // A second entry goes first below the plain status, with the next number.
    EXPECT_EQ(Items().Add(kMsn, kStatusAway, u"R&D call", 2)->command_id, 55556);
    EXPECT_THAT(Texts(*StatusItem(kMsn, kStatusAway)->menu()),
                ElementsAre(Text(res::kStrPlainStatus), "R&D call", "In a meeting"));

    // Entries are removed by service and the number passed as the last argument of Add. One entry
    // is still left after this, so the submenu has to stay.
    EXPECT_TRUE(Items().Remove(kMsn, 1));
    ASSERT_NE(StatusItem(kMsn, kStatusAway)->menu(), nullptr);
    EXPECT_TRUE(Items().Remove(kMsn, 2));
    item = StatusItem(kMsn, kStatusAway);
    EXPECT_EQ(item->menu(), nullptr);
    EXPECT_EQ(platform::CommandMenuBar::ItemText(*item), away);
    EXPECT_EQ(msn->actions().size(), msn_items);
    EXPECT_THAT(Choose(item), ElementsAre("start 3 5 "));
    EXPECT_FALSE(Items().Remove(kMsn, 2));

    // Numbers are never given twice, and a kind without a place in the menu uses none.
    EXPECT_EQ(Items().Add(kAol, kStatusOnline, u"Nowhere", 3)->command_id, 0);
    // 55555 and 55556 were given to the removed MSN entries and stay used, and the AOL entry got 0
    // without using a number, so the next one is 55557.
    EXPECT_EQ(Items().Add(kYahoo, kStatusBusy, u"Busy bee", 4)->command_id, 55557);
}

TEST_F(CustomStatusMenuTest, StoredEntriesGetTheirItemsAtStartUpJabberFirst) {
    CustomStatusStore stored(folder_.root());
    stored.Add(kMsn, kStatusAway, u"msn away", 0);
    stored.Add(kAol, kStatusAway, u"aol away", 0);
    stored.Add(kYahoo, kStatusNotAvailable, u"yahoo na", 0);
    stored.Add(kGoogleTalk, kStatusBusy, u"google busy", 0);
    stored.Add(kJabber, kStatusOnline, u"jabber online", 0);
    ASSERT_EQ(stored.Save(), CustomStatusStore::SaveResult::kSaved);
    // The application made here finds the file just saved; the entries were added in the reverse
    // of the expected order, so file order alone would fail the check.
    MakeApp();

    const std::pair<int32_t, const char16_t*> expected[] = {
        {kJabber, u"jabber online"}, {kGoogleTalk, u"google busy"}, {kYahoo, u"yahoo na"},
        {kAol, u"aol away"},         {kMsn, u"msn away"},
    };
    int32_t command = 55555;
    for (const auto& [service, text] : expected) {
        const CustomStatus* entry = Items().FindByCommand(static_cast<uint32_t>(command++));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->service, service);
        EXPECT_TRUE(entry->text.Equals(StrView16::FromCString(text)));
    }
    const QAction* aol_away = StatusItem(kAol, kStatusAway);
    ASSERT_NE(aol_away->menu(), nullptr);
    EXPECT_THAT(Texts(*aol_away->menu()), ElementsAre(Text(res::kStrPlainStatus), "aol away"));
}

TEST_F(CustomStatusMenuTest, ACustomItemOfAConnectedServiceSetsTheStatusWithItsText) {
    // A connected service gets a "status" request in place of a "start".
    Connect(kJabber);
    Items().Add(kJabber, kStatusBusy, u"Coding", 1);
    EXPECT_THAT(Choose(StatusItem(kJabber, kStatusBusy)->menu()->actions()[1]),
                ElementsAre("status 5 2 Coding"));
    EXPECT_EQ(app_->States().RequestedStatus(kJabber), kStatusBusy);
}

TEST_F(CustomStatusMenuTest, ASaveTooLargeForTheFileIsToldAndLeavesTheFileAsItWas) {
    Items().Add(kYahoo, kStatusAway, u"kept", 1);
    ASSERT_TRUE(Items().Save());
    const std::string saved = ReadAll(folder_.Path("CustomStatuses.xml"));

    const std::u16string long_text(CustomStatus::kMaxText, u'x');
    // Each text is within the limit for one entry and the numbers 10 to 29 differ, so it is the
    // size of the whole that makes the save fail.
    for (int32_t i = 0; i < 20; ++i) Items().Add(kMsn, kStatusBusy, long_text, 10 + i);
    EXPECT_FALSE(Items().Save());
    ASSERT_EQ(presenter_.Shown().size(), 1u);
    EXPECT_FALSE(presenter_.Shown()[0].text.isEmpty());
    EXPECT_EQ(presenter_.Shown()[0].icon, platform::MessageIcon::kExclamation);
    // Compared byte for byte with the earlier good save: a refused save must not shorten or empty
    // the file.
    EXPECT_EQ(ReadAll(folder_.Path("CustomStatuses.xml")), saved);
}

TEST_F(CustomStatusMenuTest, WithoutAContactListThereAreNoCustomStatuses) {
    CustomStatusStore stored(folder_.root());
    stored.Add(kMsn, kStatusAway, u"msn away", 0);
    ASSERT_EQ(stored.Save(), CustomStatusStore::SaveResult::kSaved);
    // Has to be set before MakeApp. The store already holds an entry, so the missing submenu is
    // due to the missing list and not to an empty file.
    list_creates_ = false;
    MakeApp();
    EXPECT_EQ(app_->CustomStatuses(), nullptr);
    EXPECT_EQ(StatusItem(kMsn, kStatusAway)->menu(), nullptr);
    // The number the stored entry would otherwise have received; running it must reach no session.
    Run(55555);
    EXPECT_THAT(Take(), IsEmpty());
}

}  // namespace
}  // namespace quillo::testing
