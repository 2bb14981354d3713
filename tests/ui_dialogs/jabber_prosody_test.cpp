// From no settings to a signed-in Jabber account against a real Prosody on loopback, the way a
// user gets there: the account dialog takes login, password, host and port, the status menu's
// online command signs in, and the contacts of the roster reach the contact list; a contact
// added with the add-contact dialog comes back from the server into the list.
#include <deque>
#include <map>

#include "core/model/protocol_id.h"
#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "platform/qt/qt_loop_bridge.h"
#include "protocols/xmpp/xmpp_sessions.h"
#include "tests/integration/prosody_server.h"
#include "tests/ui/ui_fakes.h"
#include "ui/app/ui_application.h"
#include "ui/contact_list/contact_list_part.h"
#include "ui/dialogs/app_dialogs.h"
#include "ui/dialogs/context_dialog_host.h"

namespace quillo::ui {
namespace {

using testing::Command;
using testing::Type;

constexpr int kWaitMs = 15000;

class JabberProsodyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(library_.Open(testing::LanguageLibraryPath("reslib_eng.dll")),
                  lang::OpenResult::kOk);
        ASSERT_TRUE(
            prosody_.Start({{"ann", "ann-secret"}, {"bob", "bob-secret"}, {"cat", "cat-secret"}}))
            << prosody_.Failure();
        UiSetup setup;
        setup.library = &library_;
        setup.loop = &loop_;
        setup.settings_folder = folder_.root();  // empty: a user with no settings
        setup.settings_options.use_secret_service = false;
        setup.register_sessions = [this](SessionManager& m) {
            xmpp::RegisterXmppSessions(m, loop_);
        };
        setup.parts = [this](UiContext& context) {
            UiParts parts;
            parts.contact_list = MakeContactListPart(context);
            list_ = parts.contact_list.get();
            auto dialogs =
                std::make_unique<AppDialogs>(std::make_unique<ContextDialogHost>(context));
            dialogs->SetShownHook([this](ModalDialog& dialog) {
                ASSERT_FALSE(steps_.empty()) << "unexpected dialog " << dialog.TemplateId();
                const auto step = std::move(steps_.front());
                steps_.pop_front();
                step(dialog);
            });
            parts.dialogs = std::move(dialogs);
            return parts;
        };
        setup.presenter = &presenter_;
        setup.quit = [] {};
        app_ = std::make_unique<UiApplication>(std::move(setup));
        app_->Start();
    }

    void TearDown() override {
        if (HasFailure()) std::cerr << prosody_.LogTail() << "\n";
        app_.reset();
    }

    bool SignedIn() { return app_->States().IsConnected(kJabber); }
    bool Listed(const char* id) const {
        ContactRecord c(kJabber);
        c.id = StrView8::FromCString(id);
        return list_->IsKnown(c);
    }

    integration::ProsodyServer prosody_;
    testing::TempFolder folder_;
    lang::ResourceLibrary library_;
    platform::MainLoop loop_;
    platform::QtLoopBridge bridge_{loop_};
    testing::RecordingPresenter presenter_;
    std::deque<std::function<void(ModalDialog&)>> steps_;
    ContactListPane* list_ = nullptr;  // the program's own contact list
    std::unique_ptr<UiApplication> app_;
};

TEST_F(JabberProsodyTest, AccountDialogToSignedInWithTheRosterInTheList) {
    // The account dialog, as the user fills it in.
    const uint16_t port = prosody_.PlainPort();
    steps_.push_back([port](ModalDialog& dialog) {
        ASSERT_EQ(dialog.TemplateId(), res::kDlgAccount);
        EXPECT_EQ(platform::ListSelection(dialog.Dialog()->Control(res::kCtlAccountService)),
                  kJabber - 1);
        Type(dialog, res::kCtlAccountLogin, QStringLiteral("ann@localhost"));
        Type(dialog, res::kCtlAccountPassword, QStringLiteral("ann-secret"));
        Type(dialog, res::kCtlAccountHost, QStringLiteral("127.0.0.1"));
        Type(dialog, res::kCtlAccountPort, QString::number(port));
        Command(dialog, res::kCmdOk);
        EXPECT_EQ(dialog.Result(), ModalDialog::Outcome::kAccepted);
    });
    app_->Commands().Run(res::kCmdAccountJabber);
    ASSERT_TRUE(steps_.empty());

    app_->Commands().Run(res::kCmdJabberOnline);
    ASSERT_TRUE(testing::WaitUntil([&] { return SignedIn(); }, kWaitMs));

    // The first contact goes in as quillo-cli would put it; the roster push brings it back.
    ContactRecord bob(kJabber);
    bob.id = "bob@localhost";
    bob.name = "Bob";
    bob.group = "Friends";
    bob.ref = "Friends";
    app_->Manager().AddContact(bob);
    ASSERT_TRUE(testing::WaitUntil([&] { return Listed("bob@localhost"); }, kWaitMs));

    // The second with the add-contact dialog, into the group the list now knows.
    steps_.push_back([](ModalDialog& dialog) {
        ASSERT_EQ(dialog.TemplateId(), res::kDlgAddContact);
        EXPECT_EQ(testing::Entries(dialog, res::kCtlAddGroup), (std::vector<QString>{"Friends"}));
        Type(dialog, res::kCtlAddId, QStringLiteral("cat@localhost"));
        Type(dialog, res::kCtlAddName, QStringLiteral("Cat"));
        Command(dialog, res::kCmdOk);
        EXPECT_EQ(dialog.Result(), ModalDialog::Outcome::kAccepted);
    });
    app_->Commands().Run(res::kCmdAddContact);
    ASSERT_TRUE(testing::WaitUntil([&] { return Listed("cat@localhost"); }, kWaitMs));

    // Signing in again brings both back with the roster.
    app_->Commands().Run(res::kCmdJabberOffline);
    EXPECT_FALSE(Listed("bob@localhost"));
    EXPECT_FALSE(Listed("cat@localhost"));
    app_->Commands().Run(res::kCmdJabberOnline);
    ASSERT_TRUE(testing::WaitUntil(
        [&] { return SignedIn() && Listed("bob@localhost") && Listed("cat@localhost"); }, kWaitMs));
    const ContactRecord* cat = list_->FindContact("cat@localhost");
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->group.Sv(), "Friends");
    EXPECT_TRUE(presenter_.Shown().empty());
}

}  // namespace
}  // namespace quillo::ui
