// Menu bars from the library: every command keeps its number, the bar shows as a window menu or
// as soft keys, and the program can add and remove custom status items in the status menu.
#include "platform/qt/command_menu_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <vector>

#include "qt_test_support.h"
#include "required_resources.h"

namespace quillo::platform {
namespace {

using testing::DrainEvents;

class MenuBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(library.Open(testing::LanguageLibraryPath("reslib_eng.dll")),
                  lang::OpenResult::kOk);
        bar = CommandMenuBar::Create(library, 100);
        ASSERT_NE(bar, nullptr);
        bar->SetCommandHandler([this](uint32_t command) { received.push_back(command); });
    }
    QMenu& StatusMenu() { return *bar->SubMenu(testing::kStatusPopup); }
    QAction* MsnAway() { return StatusMenu().actions()[0]->menu()->actions()[1]; }

    lang::ResourceLibrary library;
    std::unique_ptr<CommandMenuBar> bar;
    std::vector<uint32_t> received;
};

TEST_F(MenuBarTest, EveryMainWindowCommandArrivesWithItsNumber) {
    for (uint32_t command : testing::kMainWindowCommands) {
        QAction* action = bar->FindCommand(command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
    }
    EXPECT_TRUE(received.empty());  // delivered from the event loop, not from inside the menu
    DrainEvents();
    EXPECT_EQ(received, testing::kMainWindowCommands);
}

TEST_F(MenuBarTest, ShowsAsAWindowMenuWithTheSamePopups) {
    QMenuBar window_menu;
    bar->AddTo(window_menu);
    const QList<QAction*> top = window_menu.actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->menu(), &StatusMenu());
    // The library's captions carry their mnemonics (Alt+S, Alt+M).
    EXPECT_EQ(top[0]->text(), QStringLiteral("&Status"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("&Menu"));
    EXPECT_EQ(CommandMenuBar::ItemText(*top[0]), QStringLiteral("Status"));
    EXPECT_EQ(bar->Buttons(), std::vector<QAction*>(top.begin(), top.end()));
}

TEST_F(MenuBarTest, ShowsAsSoftKeysAtTheEdges) {
    QWidget window;
    QWidget* keys = bar->CreateSoftKeyBar(&window);
    ASSERT_EQ(keys->parent(), &window);
    auto* left = keys->findChild<QToolButton*>(QStringLiteral("softkey_left"));
    auto* right = keys->findChild<QToolButton*>(QStringLiteral("softkey_right"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The key opens the popup of its action at once.
    ASSERT_NE(left->defaultAction(), nullptr);
    EXPECT_EQ(left->defaultAction()->menu(), &StatusMenu());
    EXPECT_EQ(left->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(left->text(), QStringLiteral("Status"));
    EXPECT_EQ(right->text(), QStringLiteral("Menu"));
}

TEST_F(MenuBarTest, StatusMenuHoldsTheServicesAtTheirPositions) {
    const QList<QAction*> services = StatusMenu().actions();
    for (const testing::StatusPosition& want : testing::kStatusPositions) {
        SCOPED_TRACE(want.command);
        QMenu* service = services[want.service_position]->menu();
        ASSERT_NE(service, nullptr);
        QAction* item = service->actions()[want.item_position];
        EXPECT_EQ(item, bar->FindCommand(want.command));
    }
    EXPECT_EQ(CommandMenuBar::ItemText(*services[0]), QStringLiteral("MSN"));
    EXPECT_EQ(CommandMenuBar::ItemText(*services[5]), QStringLiteral("Google Talk"));
}

// The first custom status under MSN away turns the away item into a submenu whose first item
// carries string 40251 and sends the plain away command; removing the last one turns it back.
TEST_F(MenuBarTest, CustomStatusItemsComeAndGoAsASubmenu) {
    QMenu& msn = *StatusMenu().actions()[0]->menu();
    QAction* away = MsnAway();
    const QString away_text = CommandMenuBar::ItemText(*away);

    QMenu* sub = bar->InsertSubMenu(msn, 1, away_text);
    bar->InsertCommand(*sub, 0, testing::ToQ(library.String(40251)), 40023);
    bar->InsertCommand(*sub, 1, QStringLiteral("R&D meeting"), 55555);
    bar->RemoveItem(away);

    ASSERT_EQ(msn.actions()[1]->menu(), sub);
    EXPECT_EQ(msn.actions()[1]->text(), QStringLiteral("Away"));
    EXPECT_EQ(CommandMenuBar::ItemText(*sub->actions()[0]), QStringLiteral("Without text"));
    EXPECT_EQ(CommandMenuBar::ItemText(*sub->actions()[1]), QStringLiteral("R&D meeting"));
    EXPECT_EQ(sub->actions()[1]->text(), QStringLiteral("R&&D meeting"));  // no mnemonic
    sub->actions()[0]->trigger();
    sub->actions()[1]->trigger();
    DrainEvents();
    EXPECT_EQ(received, (std::vector<uint32_t>{40023, 55555}));

    EXPECT_TRUE(bar->RemoveCommand(55555));
    EXPECT_FALSE(bar->RemoveCommand(55555));
    EXPECT_EQ(sub->actions().size(), 1);  // nothing at position 1 any more
    QAction* plain = bar->InsertCommand(msn, 1, CommandMenuBar::ItemText(*msn.actions()[1]), 40023);
    bar->RemoveItem(msn.actions()[2]);  // the submenu, now after the new plain item
    ASSERT_EQ(msn.actions()[1], plain);
    EXPECT_EQ(plain->menu(), nullptr);
    EXPECT_EQ(plain->text(), QStringLiteral("Away"));
    EXPECT_EQ(msn.actions().size(), 6);
}

TEST_F(MenuBarTest, AHandlerMayDestroyTheBar) {
    bar->SetCommandHandler([this](uint32_t command) {
        received.push_back(command);
        bar.reset();
    });
    bar->FindCommand(40007)->trigger();
    bar->FindCommand(40053)->trigger();  // queued behind the first; dropped with the bar
    DrainEvents();
    EXPECT_EQ(received, std::vector<uint32_t>{40007});
    EXPECT_EQ(bar, nullptr);
}

TEST(MenuBarCreate, UnknownNumberGivesNone) {
    lang::ResourceLibrary library;
    ASSERT_EQ(library.Open(testing::LanguageLibraryPath("reslib_ger.dll")), lang::OpenResult::kOk);
    EXPECT_EQ(CommandMenuBar::Create(library, 101), nullptr);
    const std::unique_ptr<CommandMenuBar> bar = CommandMenuBar::Create(library, 276);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->SubMenu(0), nullptr);
    QMenu* menu = bar->SubMenu(testing::kCustomStatusPopup);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CommandMenuBar::ItemText(*menu->actions()[1]), QStringLiteral("Bearbeiten…"));
}

}  // namespace
}  // namespace quillo::platform
