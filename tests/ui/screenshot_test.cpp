// The main window as the user sees it, in English and in Russian: a few services in different
// states and a custom status. With QUILLO_SCREENSHOT_DIR set (scripts/screenshot_main_window.sh)
// the window and its status menus are written there as PNG pictures.
#include <gmock/gmock.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include "lang/resource_ids.h"
#include "tests/ui/ui_fixture.h"

namespace quillo::testing {
namespace {

// Brings the program into a known state by starting it and requesting statuses, checks the menu
// bar and the service icons, and last grabs the window and three menus through Open and Save. The
// test runs once per language library: GetParam feeds LibraryFile, which the fixture reads in
// SetUp before it makes the application. The checks run whether or not pictures are wanted, since
// Save alone looks at the environment variable.
class ScreenshotTest : public UiFixture, public ::testing::WithParamInterface<const char*> {
  protected:
    const char* LibraryFile() const override { return GetParam(); }

    void Save(QWidget& widget, const QString& name) {
        const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        // The language goes into the file name so that the two runs do not overwrite each other's
        // pictures, e.g. main_window_rus.png.
        const QString language = QString::fromUtf8(
            library_.Language().data(), static_cast<qsizetype>(library_.Language().size()));
        const QString path = folder + "/" + name + "_" + language + ".png";
        EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    }

    static void Open(QMenu& menu) {
        // The menu is never shown, so its style and size have to be settled by hand before it is
        // grabbed.
        menu.ensurePolished();
        menu.adjustSize();
    }
};

TEST_P(ScreenshotTest, TheMainWindowShowsTheLibrarysMenusAndTheServiceIcons) {
    app_->Start();
    Connect(kIcq);
    Connect(kMsn, kStatusAway);
    CompleteAccounts({kJabber});
    app_->Requests().Request(kJabber, kStatusBusy);
    app_->CustomStatuses()->Add(kMsn, kStatusAway, u"In a meeting", 1);
    DrainEvents();

    ui::MainWindow& window = app_->Window();
    ASSERT_EQ(window.menuBar()->actions().size(), 2);
    // The bar's captions are the library's, in its language.
    const QString status_caption = window.menuBar()->actions()[0]->text();
    EXPECT_FALSE(status_caption.isEmpty());
    if (library_.Language() == "rus") {
        EXPECT_TRUE(std::any_of(status_caption.begin(), status_caption.end(), [](QChar c) {
            return c.script() == QChar::Script_Cyrillic;
        })) << status_caption.toStdString();
    }
    // In service order, ICQ to Google Talk. Jabber was asked for busy but never signed in, so it
    // is still connecting, and with the clock standing still it shows the offline picture 254 of
    // its blink.
    const std::array<int, kServiceCount> icons = {231, 237, 246, 248, 254, 272};
    EXPECT_EQ(window.ServiceBar()->ShownIcons(), icons);

    Save(window, "main_window");
    QMenu* status_menu = window.CommandBar()->SubMenu(res::kPopupStatus);
    ASSERT_NE(status_menu, nullptr);
    Open(*status_menu);
    Save(*status_menu, "status_menu");
    QMenu* msn = app_->StatusMenu()->ServiceMenu(kMsn);
    Open(*msn);
    Save(*msn, "msn_status_menu");
    QMenu* away = app_->StatusMenu()->StatusItem(kMsn, kStatusAway)->menu();
    ASSERT_NE(away, nullptr);
    Open(*away);
    Save(*away, "msn_away_menu");
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenshotTest,
                         ::testing::Values("reslib_eng.dll", "reslib_rus.dll"),
                         [](const auto& info) {
                             // Characters 7 to 9 of reslib_eng.dll are eng. The file name itself
                             // would not do as a test name, which may not hold a dot.
                             return std::string(info.param).substr(7, 3) == "eng" ? "English"
                                                                                  : "Russian";
                         });

}  // namespace
}  // namespace quillo::testing
