// The pictures of the user guide: the main window, a chat with two conversations, the account
// dialog and the options dialog, in the desktop and the compact layout, in English and Russian.
// With QUILLO_SCREENSHOT_DIR set (scripts/screenshot_desktop.sh, which runs them at scale 1 and
// 2) they are written there as NAME_LAYOUT_LANGUAGE@SCALEx.png; without it they are still drawn
// and checked for cut text.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <cmath>
#include <tuple>

#include "lang/resource_ids.h"
#include "tests/ui_chat/messenger_fixture.h"
#include "tests/ui_chat/ui_chat_support.h"
#include "ui/dialogs/account_dialog.h"
#include "ui/dialogs/context_dialog_host.h"
#include "ui/dialogs/options_dialog.h"

namespace quillo::testing {
namespace {

using Param = std::tuple<const char*, const char*>;  // library file, layout

// Each test runs once per pair of library file and layout. The constructor copies the pair into
// the base fixture's fields, because googletest runs it before SetUp, so the set-up already finds
// the chosen language and layout.
class DesktopScreenshotTest : public MessengerFixture, public ::testing::WithParamInterface<Param> {
  protected:
    DesktopScreenshotTest() {
        library_file_ = std::get<0>(GetParam());
        layout_ = std::get<1>(GetParam());
    }

    // Draws the widget and checks the picture before looking at the folder, so a run without one
    // still exercises the drawing. The ASSERT leaves only this helper; the test goes on with its
    // next step.
    void Save(QWidget& widget, const char* name) {
        // Layout and text changes still waiting in the event loop must be handled first, or the
        // picture would show the state before them.
        DrainEvents();
        const QPixmap picture = widget.grab();
        ASSERT_FALSE(picture.isNull()) << name;
        const QString folder = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        // The ratio is a floating-point number and a plain cast would cut 1.99 down to 1; rounding
        // gives the 2 that belongs in the name.
        const int scale = static_cast<int>(std::lround(picture.devicePixelRatio()));
        // The first arg call fills %1 to %4 together and leaves %5 for the scale, so a file name
        // starts like main_window_desktop_ and ends in @2x.png at scale 2.
        const QString path =
            QStringLiteral("%1/%2_%3_%4@%5x.png")
                .arg(folder, QLatin1String(name), QLatin1String(layout_),
                     QString::fromUtf8(library_.Language().data(),
                                       static_cast<qsizetype>(library_.Language().size())))
                .arg(scale);
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
    }
    // Changes a copy, so the caller's record keeps its first status and can be used again to open
    // the chat.
    void Status(const ContactRecord& contact, int32_t status, const char16_t* text) {
        ContactRecord changed = contact;
        changed.status = status;
        changed.status_text = StrView16::FromCString(text);
        Report(changed, ImEvent::ContactStatus);
    }
};

TEST_P(DesktopScreenshotTest, MainWindowChatAccountAndOptions) {
    clock_.SetLocalTime({.year = 2024, .month = 5, .day = 14, .hour = 14, .minute = 3});
    app_->Settings().SetWithGroups(true);
    app_->Start();
    // A grab has the widget's own size, so this fixes the picture at 300x480 pixels at scale 1 and
    // 600x960 at scale 2.
    app_->Window().resize(300, 480);
    for (int32_t service : {kIcq, kMsn, kJabber}) Connect(service);
    const ContactRecord ann = MakeContact({.service = kJabber,
                                           .id = "ann@example.com",
                                           .name = "Ann",
                                           .group = "Friends",
                                           .ref = "Friends",
                                           .status = kStatusOnline});
    const ContactRecord ben = MakeContact({.service = kJabber,
                                           .id = "ben@example.com",
                                           .name = "Ben",
                                           .group = "Friends",
                                           .ref = "Friends",
                                           .status = kStatusAway});
    const ContactRecord carol = MakeContact({.service = kMsn,
                                             .id = "carol@example.com",
                                             .name = "Carol",
                                             .group = "~",
                                             .ref = "0",
                                             .status = kStatusBusy});
    Report(ann);
    Report(ben);
    Report(carol);
    Report(MakeContact({.service = kIcq,
                        .id = "12345",
                        .name = "Ida",
                        .group = "General",
                        .ref = "1",
                        .status = kStatusNotAvailable}));
    Status(ann, kStatusOnline, u"Reading a book");
    Status(ben, kStatusAway, u"Back at three");
    Save(app_->Window(), "main_window");

    app_->Chats().OpenChat(ann);
    Deliver(ann, "Hi there :) are we still on for lunch?");
    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("Yes, see you at one (l)"));
    ChatWindow().Send();
    // Ann's chat was opened first and stays current, so Ben's message adds a second entry with one
    // unread, and the text typed next stays unsent in the compose box.
    Deliver(ben, "Did you get my file?");
    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("typing a reply"));
    if (ChatWindow().IsDesktop()) {
        EXPECT_EQ(ChatWindow().ChatList()->count(), 2);
        // Row 1 is Ben, listed after Ann; the suffix is his single unread message.
        EXPECT_TRUE(ChatWindow().ChatList()->item(1)->text().endsWith(QStringLiteral("(1)")));
    } else {
        app_->Commands().Run(res::kCmdChats);  // the list of the open chats
    }
    Save(*ChatWindow().Dialog(), "chat");
    ChatWindow().Close();

    // Both dialogs hold on to this host, so it is declared before them and destroyed after them.
    ui::ContextDialogHost host(*app_);
    AccountRecord account = app_->Settings().LoadAccount(kMsn);
    account.login = "ann@hotmail.com";
    account.password = "secret";
    // Saved before the dialog is built, so that its fields are filled from the settings.
    app_->Settings().SaveAccount(account);
    ui::AccountDialog account_dialog(library_, app_->Settings(), host, kMsn);
    ASSERT_TRUE(account_dialog.Open(&app_->Window()));
    // The test sets only login and password; the host shown has to come from the program's own
    // defaults.
    EXPECT_EQ(account_dialog.Dialog()->ControlAs<QLineEdit>(res::kCtlAccountHost)->text(),
              QStringLiteral("messenger.hotmail.com"));
    Save(*account_dialog.Dialog(), "account");

    // The account dialog is still open here, but a grab draws one widget alone, so it can't cover
    // the options.
    ui::OptionsDialog options(library_, app_->Settings(), host, host);
    ASSERT_TRUE(options.Open(&app_->Window()));
    Save(*options.Dialog(), "options");
}

// Two libraries times two layouts make four runs.
INSTANTIATE_TEST_SUITE_P(Layouts, DesktopScreenshotTest,
                         ::testing::Combine(::testing::Values("reslib_eng.dll", "reslib_rus.dll"),
                                            ::testing::Values("desktop", "compact")),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // file name can't be used whole. "reslib_" is seven characters long,
                             // so substr(7, 3) takes "eng" from "reslib_eng.dll" and the run is
                             // called desktop_eng. A library with another prefix length would need
                             // another cut.
                             const std::string library = std::get<0>(info.param);
                             return std::string(std::get<1>(info.param)) + "_" +
                                    library.substr(7, 3);
                         });

}  // namespace
}  // namespace quillo::testing
