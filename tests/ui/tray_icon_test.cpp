// The tray icon's menu and tooltip, and the show-or-hide command it sends. (The offscreen
// platform has no tray, so the program makes none there; the icon is made here by hand.)
#include "ui/main_window/tray_icon.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QMenu>

#include "lang/resource_ids.h"
#include "tests/ui/ui_fixture.h"

namespace quillo::testing {
namespace {

class TrayIconTest : public UiFixture {};

TEST_F(TrayIconTest, MenuHoldsTheServicesStatusMenusShowHideAndExit) {
    EXPECT_EQ(app_->Tray(), nullptr);  // no tray on this platform
    platform::CommandMenuBar& bar = *app_->Window().CommandBar();
    std::vector<uint32_t> commands;
    ui::TrayIcon tray(library_, app_->States(), bar.SubMenu(res::kPopupStatus),
                      bar.FindCommand(res::kCmdExit),
                      [&commands](uint32_t command) { commands.push_back(command); });
    const QList<QAction*> items = tray.Menu().actions();
    ASSERT_EQ(items.size(), 9);  // six services, a separator, show or hide, exit
    EXPECT_EQ(items[0]->menu(), app_->StatusMenu()->ServiceMenu(kMsn));
    EXPECT_EQ(items[5]->menu(), app_->StatusMenu()->ServiceMenu(kGoogleTalk));
    EXPECT_EQ(items[8], bar.FindCommand(res::kCmdExit));
    items[7]->trigger();
    EXPECT_EQ(commands, std::vector<uint32_t>{res::kCmdShowHide});

    EXPECT_EQ(tray.Icon().toolTip(), QStringLiteral("Quillo"));
    tray.Refresh(2);
    EXPECT_EQ(tray.Icon().toolTip(), QStringLiteral("Quillo\nUnread messages: 2"));
    EXPECT_FALSE(tray.Icon().icon().isNull());
}

TEST_F(TrayIconTest, ShowOrHideTogglesTheMainWindow) {
    app_->Start();
    ASSERT_TRUE(app_->Window().isVisible());
    Run(res::kCmdShowHide);
    EXPECT_FALSE(app_->Window().isVisible());
    Run(res::kCmdShowHide);
    EXPECT_TRUE(app_->Window().isVisible());
}

}  // namespace
}  // namespace quillo::testing
