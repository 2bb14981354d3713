// A settings dialog whose save fails (a full disk) says so and stays open with what the user
// entered; the same confirmation saves once the disk has room again.
#include <QLineEdit>

#include "core/model/protocol_id.h"
#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "ui/dialogs/account_dialog.h"
#include "ui/dialogs/options_dialog.h"

namespace quillo::ui {
namespace {

using testing::Command;
using testing::DialogMessage;
using testing::TextOf;
using testing::Type;
using Outcome = ModalDialog::Outcome;

class SettingsSaveFailureTest : public testing::DialogTest {
  protected:
    // The one message both tests expect, compared by its text id and its icon.
    const DialogMessage kNotSaved{res::kStrSettingsNotSaved, platform::MessageIcon::kStop};
};

TEST_F(SettingsSaveFailureTest, AccountDialogStaysOpenWithTheInput) {
    AccountDialog dialog(library, *settings, host, kJabber);
    ASSERT_TRUE(dialog.Open(nullptr));
    Type(dialog, res::kCtlAccountLogin, QStringLiteral("ann@example.org"));
    Type(dialog, res::kCtlAccountPassword, QStringLiteral("secret"));
    // The disk fills up only after the dialog is open and the input typed, so the confirmation is
    // the first step to meet it.
    disk_full = true;
    Command(dialog, res::kCmdOk);
    EXPECT_EQ(dialog.Result(), Outcome::kOpen);
    // Comparing with a list of one also proves that the message was not shown twice.
    EXPECT_EQ(host.messages, std::vector<DialogMessage>{kNotSaved});
    EXPECT_EQ(TextOf(dialog, res::kCtlAccountLogin), QStringLiteral("ann@example.org"));
    // The settings are loaded anew, so this looks at what was stored and not at what the dialog or
    // its store still holds.
    EXPECT_TRUE(ReloadSettings()->LoadAccount(kJabber).login.IsEmpty());

    disk_full = false;
    Command(dialog, res::kCmdOk);
    EXPECT_EQ(dialog.Result(), Outcome::kAccepted);
    // Still the one message from the failed attempt: the save that worked added none.
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(ReloadSettings()->LoadAccount(kJabber).login.Sv(), "ann@example.org");
}

TEST_F(SettingsSaveFailureTest, OptionsDialogStaysOpenWithTheInput) {
    OptionsDialog dialog(library, *settings, host, host);
    ASSERT_TRUE(dialog.Open(nullptr));
    Type(dialog, res::kCtlOptAttempts, QStringLiteral("42"));
    disk_full = true;
    Command(dialog, res::kCmdOk);
    EXPECT_EQ(dialog.Result(), Outcome::kOpen);
    EXPECT_EQ(host.messages, std::vector<DialogMessage>{kNotSaved});
    EXPECT_EQ(TextOf(dialog, res::kCtlOptAttempts), QStringLiteral("42"));
    // A fresh load still gives 10, which differs from the 42 typed above, so a value stored in
    // spite of the failure would show.
    EXPECT_EQ(ReloadSettings()->Attempts(), 10);

    disk_full = false;
    Command(dialog, res::kCmdOk);
    EXPECT_EQ(dialog.Result(), Outcome::kAccepted);
    EXPECT_EQ(ReloadSettings()->Attempts(), 42);
}

}  // namespace
}  // namespace quillo::ui
