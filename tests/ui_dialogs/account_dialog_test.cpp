// Account settings: the login rules per service, the refusals that keep the dialog open and
// store nothing, and what an accepted dialog writes to the settings file.
#include "ui/dialogs/account_dialog.h"

#include <QCheckBox>
#include <QComboBox>

#include "core/model/protocol_id.h"
#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "protocols/xmpp/xmpp_settings.h"

namespace quillo::ui {
namespace {

using testing::Command;
using testing::DialogMessage;
using testing::TextOf;
using testing::Type;
using Outcome = ModalDialog::Outcome;

// Each test opens the dialog on the fixture's settings and host, types into its controls by
// resource id and sends OK or Cancel as a command. Result() then tells whether the dialog
// accepted, rejected or is still open. What was refused shows in host.messages, and what was
// stored is read from the settings object or through ReloadSettings().
class AccountDialogTest : public testing::DialogTest {
  protected:
    // Opens the dialog for service and confirms the login with a password.
    Outcome ConfirmLogin(int32_t service, const QString& login) {
        // The dialog lives only for this call, so callers judge the attempt by the returned
        // outcome, the host's messages and the settings. A refused login returns kOpen, because
        // Result() is read while the dialog is still up.
        AccountDialog dialog(library, *settings, host, service);
        EXPECT_TRUE(dialog.Open(nullptr));
        Type(dialog, res::kCtlAccountLogin, login);
        Type(dialog, res::kCtlAccountPassword, QStringLiteral("secret"));
        Command(dialog, res::kCmdOk);
        return dialog.Result();
    }
};

TEST_F(AccountDialogTest, OpensOnTheServiceWithItsStoredAccount) {
    // Starting from the loaded record keeps the fields this test does not set at their existing
    // values.
    AccountRecord stored = settings->LoadAccount(kJabber);
    stored.login = "ann@example.org";
    stored.password = "pw";
    stored.host = "xmpp.example.org";
    stored.port = 5999;
    settings->SaveAccount(stored);

    AccountDialog dialog(library, *settings, host, kJabber);
    ASSERT_TRUE(dialog.Open(nullptr));
    EXPECT_EQ(dialog.Dialog()->windowTitle(), QStringLiteral("Quillo"));
    EXPECT_EQ(testing::Entries(dialog, res::kCtlAccountService),
              (std::vector<QString>{"ICQ", "AOL", "MSN", "Yahoo!", "Jabber", "Google Talk"}));
    auto* list = testing::ControlOf<QComboBox>(dialog, res::kCtlAccountService);
    // Service numbers start at 1 and list positions at 0, so Jabber, number 5, sits at index 4.
    EXPECT_EQ(list->currentIndex(), kJabber - 1);
    EXPECT_EQ(dialog.Dialog()->focusWidget(), list);
    EXPECT_EQ(TextOf(dialog, res::kCtlAccountLogin), QStringLiteral("ann@example.org"));
    EXPECT_EQ(TextOf(dialog, res::kCtlAccountPassword), QStringLiteral("pw"));
    EXPECT_EQ(TextOf(dialog, res::kCtlAccountHost), QStringLiteral("xmpp.example.org"));
    EXPECT_EQ(TextOf(dialog, res::kCtlAccountPort), QStringLiteral("5999"));

    // Another service shows its own account; the unconfirmed edit is gone when coming back.
    Type(dialog, res::kCtlAccountLogin, QStringLiteral("edited@example.org"));
    // Changing the service refills the boxes from the stored accounts. The typed login is neither
    // saved nor carried over, which the return to Jabber below confirms.
    list->setCurrentIndex(kMsn - 1);
    EXPECT_EQ(TextOf(dialog, res::kCtlAccountLogin), QString());
    // No MSN account was stored here, so this is the port a fresh account starts with.
    EXPECT_EQ(TextOf(dialog, res::kCtlAccountPort), QStringLiteral("1863"));
    list->setCurrentIndex(kJabber - 1);
    EXPECT_EQ(TextOf(dialog, res::kCtlAccountLogin), QStringLiteral("ann@example.org"));
}

TEST_F(AccountDialogTest, ConfirmedAccountIsStoredAndWrittenToTheFile) {
    AccountDialog dialog(library, *settings, host, kGoogleTalk);
    ASSERT_TRUE(dialog.Open(nullptr));
    Type(dialog, res::kCtlAccountLogin, QStringLiteral("ann@gmail.com"));
    Type(dialog, res::kCtlAccountPassword, QString::fromUtf16(u"p\u00e4ss"));
    Type(dialog, res::kCtlAccountHost, QStringLiteral("talk.example.com"));
    Type(dialog, res::kCtlAccountPort, QStringLiteral("5223"));
    Command(dialog, res::kCmdOk);
    EXPECT_EQ(dialog.Result(), Outcome::kAccepted);
    EXPECT_TRUE(host.messages.empty());

    // Reading through ReloadSettings() instead of the object the dialog was given keeps values
    // held only in memory from passing the test.
    const AccountRecord account = ReloadSettings()->LoadAccount(kGoogleTalk);
    EXPECT_EQ(account.login.Sv(), "ann@gmail.com");
    // U+00E4 becomes the single byte E4. Contact names behave differently: they are stored as
    // UTF-8, where the same letter takes two bytes.
    EXPECT_EQ(account.password.Sv(), "p\xe4ss");  // narrowed to the low byte
    EXPECT_EQ(account.host.Sv(), "talk.example.com");
    EXPECT_EQ(account.port, 5223);
    // Nothing in this test touches secure, so 1 is what the account holds without the user
    // choosing it.
    EXPECT_EQ(account.secure, 1);
}

TEST_F(AccountDialogTest, UnencryptedConnectionsAreAllowedPerXmppAccount) {
    // Only Google Talk's setting is turned on, so an unticked box for Jabber and a ticked one for
    // Google Talk show that each service reads its own key.
    settings->SetInt(xmpp::kGoogleAllowUnencrypted, 1);
    AccountDialog dialog(library, *settings, host, kJabber);
    ASSERT_TRUE(dialog.Open(nullptr));
    auto* allow = testing::ControlOf<QCheckBox>(dialog, res::kCtlAccountAllowUnencrypted);
    ASSERT_NE(allow, nullptr);
    EXPECT_FALSE(allow->isHidden());
    EXPECT_FALSE(allow->isChecked());  // not set: refused
    auto* list = testing::ControlOf<QComboBox>(dialog, res::kCtlAccountService);
    list->setCurrentIndex(kGoogleTalk - 1);
    EXPECT_TRUE(allow->isChecked());
    list->setCurrentIndex(kMsn - 1);
    // MSN is not an XMPP service, so the option does not apply and the same check box is hidden
    // rather than cleared.
    EXPECT_TRUE(allow->isHidden());
    list->setCurrentIndex(kJabber - 1);
    // The box follows the selected service, so it is ticked only after the list is back on Jabber.
    // Ticked earlier, it would have concerned another service.
    allow->setChecked(true);
    Type(dialog, res::kCtlAccountLogin, QStringLiteral("ann@example.org"));
    Command(dialog, res::kCmdOk);
    EXPECT_EQ(dialog.Result(), Outcome::kAccepted);
    EXPECT_EQ(ReloadSettings()->GetInt(xmpp::kJabberAllowUnencrypted), 1);
}

TEST_F(AccountDialogTest, AnEmptyLoginIsAcceptedWithoutChecks) {
    // ConfirmLogin still types a password, so it is the empty login alone that skips the checks.
    // MSN would otherwise demand an address.
    EXPECT_EQ(ConfirmLogin(kMsn, QString()), Outcome::kAccepted);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AccountDialogTest, InvalidLoginsAreRefusedAndNothingIsStored) {
    // The ICQ rows hold 4 digits, 11 digits and a space among digits; ValidIcqLoginIsStored shows
    // that 5 digits pass. The MSN row has no @, which earns the address message instead of the
    // login one. The last row is refused although its letter fits in one byte, so logins are
    // stricter than passwords, where such a letter is accepted.
    const struct {
        int32_t service;
        QString login;
        uint32_t message;
    } cases[] = {
        {kIcq, QStringLiteral("1234"), res::kStrInvalidLogin},
        {kIcq, QStringLiteral("12345678901"), res::kStrInvalidLogin},
        {kIcq, QStringLiteral("1234 567"), res::kStrInvalidLogin},
        {kJabber, QStringLiteral("ann:x@example.org"), res::kStrInvalidLogin},
        {kMsn, QStringLiteral("ann.example.com"), res::kStrInvalidAddress},
        {kAol, QStringLiteral("1ann"), res::kStrInvalidLogin},
        // A line break in a login would start a protocol command of its own later.
        {kYahoo, QStringLiteral("ann\r\nLOGOUT"), res::kStrInvalidLogin},
        // U+010A narrows to a line feed.
        {kYahoo, QString::fromUtf16(u"ann\u010aLOGOUT"), res::kStrInvalidLogin},
        {kJabber, QString::fromUtf16(u"j\u00f6rg@example.org"), res::kStrInvalidLogin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login.toStdString());
        // The host is shared by all the cases, so an earlier message would break the exact
        // comparison below.
        host.messages.clear();
        EXPECT_EQ(ConfirmLogin(c.service, c.login), Outcome::kOpen);
        // Comparing the whole vector also proves that one refusal brings up exactly one message,
        // not one per broken rule.
        EXPECT_EQ(host.messages,
                  (std::vector<DialogMessage>{{c.message, platform::MessageIcon::kExclamation}}));
        // The settings are shared by the cases too, so a login stored by mistake would also show
        // up in later rows for the same service.
        EXPECT_TRUE(settings->LoadAccount(c.service).login.IsEmpty());
        EXPECT_TRUE(settings->LoadAccount(c.service).password.IsEmpty());
    }
}

// The shortest login tried that passes: one digit fewer is among the refused rows above.
TEST_F(AccountDialogTest, ValidIcqLoginIsStored) {
    EXPECT_EQ(ConfirmLogin(kIcq, QStringLiteral("12345")), Outcome::kAccepted);
    EXPECT_EQ(settings->LoadAccount(kIcq).login.Sv(), "12345");
}

TEST_F(AccountDialogTest, PasswordAndHostWithControlCharactersAreRefused) {
    // The login is valid in every row, so the refusal can only come from the box under test. The
    // last row has no control character: a slash is refused in a host as well.
    for (const auto& [box, text] : {std::pair{res::kCtlAccountPassword, QStringLiteral("pw\r\nx")},
                                    std::pair{res::kCtlAccountHost, QStringLiteral("evil.com\n")},
                                    std::pair{res::kCtlAccountHost, QStringLiteral("a.com/x")}}) {
        SCOPED_TRACE(text.toStdString());
        AccountDialog dialog(library, *settings, host, kJabber);
        ASSERT_TRUE(dialog.Open(nullptr));
        Type(dialog, res::kCtlAccountLogin, QStringLiteral("ann@example.org"));
        Type(dialog, box, text);
        Command(dialog, res::kCmdOk);
        EXPECT_EQ(dialog.Result(), Outcome::kOpen);
        EXPECT_TRUE(settings->LoadAccount(kJabber).login.IsEmpty());
    }
}

// Covers both ways of giving up, the Cancel command and the Escape key, each with a login that OK
// would have accepted.
TEST_F(AccountDialogTest, CancelAndEscapeStoreNothing) {
    AccountDialog dialog(library, *settings, host, kJabber);
    ASSERT_TRUE(dialog.Open(nullptr));
    Type(dialog, res::kCtlAccountLogin, QStringLiteral("ann@example.org"));
    Command(dialog, res::kCmdCancel);
    EXPECT_EQ(dialog.Result(), Outcome::kRejected);

    AccountDialog second(library, *settings, host, kJabber);
    ASSERT_TRUE(second.Open(nullptr));
    Type(second, res::kCtlAccountLogin, QStringLiteral("ann@example.org"));
    // Sent straight to the dialog, so the test does not depend on which control has the focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(second.Dialog(), &escape);
    testing::DrainEvents();
    EXPECT_EQ(second.Result(), Outcome::kRejected);
    EXPECT_TRUE(ReloadSettings()->LoadAccount(kJabber).login.IsEmpty());
}

TEST_F(AccountDialogTest, IcqLoginsAreTypedAsNumbers) {
    AccountDialog dialog(library, *settings, host, kIcq);
    ASSERT_TRUE(dialog.Open(nullptr));
    auto* login = testing::ControlOf<QLineEdit>(dialog, res::kCtlAccountLogin);
    EXPECT_EQ(login->inputMethodHints(), Qt::ImhDigitsOnly);
    // The line edit found above stays the same object when the service changes; only its hints are
    // switched. That is why the pointer can be used again below.
    testing::ControlOf<QComboBox>(dialog, res::kCtlAccountService)->setCurrentIndex(kJabber - 1);
    EXPECT_EQ(login->inputMethodHints(), Qt::ImhNone);
}

}  // namespace
}  // namespace quillo::ui
