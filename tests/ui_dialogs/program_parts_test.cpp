// The dialogs and the notifications plugged into the window program: the main window's commands
// and the session manager's events open them, and what they confirm reaches the sessions, the
// settings, the status menu and the message boxes.
#include <QMenu>
#include <deque>
#include <set>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "dialog_test_support.h"
#include "lang/resource_ids.h"
#include "platform/clock.h"
#include "platform/main_loop.h"
#include "tests/ui/ui_fakes.h"
#include "ui/app/ui_application.h"
#include "ui/common/ui_text.h"
#include "ui/dialogs/app_dialogs.h"
#include "ui/dialogs/context_dialog_host.h"
#include "ui/notifications/notifications.h"

namespace quillo::ui {
namespace {

using testing::Command;
using testing::UiLog;

// A session that writes down the contact commands it receives.
class ContactSession final : public ImSession {
  public:
    ContactSession(SessionHost& host, AccountRecord& account, UiLog& log)
        : ImSession(host, account), log_(log) {}
    // Reports ready at once with no network behind it. It raises no signed-in event itself, so the
    // fixture's Connect sends that separately.
    void Connect() override { ReportReadyToSend(); }
    void SetStatusWithText(int32_t, StrView8) override {}
    void SetStatus(int32_t) override {}
    SendResult SendMessage(const MessageRecord&) override { return SendResult::kSent; }
    // Writes id, ref and group in this order, separated by blanks; the tests compare the whole
    // line, so a changed format has to be changed in their expectations too.
    void AddContact(const ContactRecord& c) override {
        log_.push_back("session add " + c.id.ToStd() + " " + c.ref.ToStd() + " " + c.group.ToStd());
    }
    // The answer travels in the record's code, which is logged as its event number.
    void AnswerAuthorisation(const ContactRecord& c) override {
        log_.push_back("session answer " + c.id.ToStd() + " " +
                       std::to_string(EventNumber(c.code)));
    }

  private:
    UiLog& log_;
};

// A contact list with canned answers: one fixed group for Jabber, contacts known only when a test
// says so, and option calls written to the log shared with the sessions and the signal device.
class GroupedContactList final : public EmptyContactListPane {
  public:
    explicit GroupedContactList(UiLog& log) : log_(log) {}
    // Key and name are both "Friends", so a logged "Friends Friends" shows that the group arrived
    // but not which of the two filled ref and which filled group.
    std::vector<ContactGroup> Groups(int32_t service) const override {
        if (service != kJabber) return {};
        ContactGroup group;
        group.name = QStringLiteral("Friends");
        group.key = "Friends";
        return {group};
    }
    // Compares the id alone, so an entry in known counts for whatever service the contact belongs
    // to.
    bool IsKnown(const ContactRecord& c) const override { return known.count(c.id.ToStd()) != 0; }
    void SetOnlineOnly(bool on) override {
        log_.push_back(std::string("list online only ") + (on ? "1" : "0"));
    }
    void SetWithGroups(bool on) override {
        log_.push_back(std::string("list groups ") + (on ? "1" : "0"));
    }

    std::set<std::string> known;

  private:
    UiLog& log_;
};

class SignalLog final : public SignalDevice {
  public:
    explicit SignalLog(UiLog& log) : log_(log) {}
    void PlayFile(const std::string& path) override { log_.push_back("play " + path); }
    void Vibrate(int32_t ms) override { log_.push_back("vibrate " + std::to_string(ms)); }

  private:
    UiLog& log_;
};

class ProgramPartsTest : public ::testing::Test {
  protected:
    // The loop is built on clock_, which therefore has to be declared before it. No test here
    // moves the manual clock.
    ProgramPartsTest() : loop_(clock_) {}

    void SetUp() override {
        ASSERT_EQ(library_.Open(testing::LanguageLibraryPath("reslib_eng.dll")),
                  lang::OpenResult::kOk);
        // Four bytes are enough for the sound file, because SignalLog writes down the path and
        // plays nothing.
        testing::WriteAll(folder_.Path("ding.wav"), "RIFF");
        UiSetup setup;
        setup.library = &library_;
        setup.loop = &loop_;
        // One temporary folder serves as settings folder and sound folder, and a test reopens it
        // to see what was saved.
        setup.settings_folder = folder_.root();
        setup.settings_options.use_secret_service = false;
        setup.register_sessions = [this](SessionManager& manager) {
            // Both bounds are included, so a request for any service in the range ends in a
            // ContactSession that writes to the same log.
            for (int32_t service = kFirstService; service <= kLastService; ++service) {
                manager.RegisterFactory(
                    service, [this](SessionHost& host, AccountRecord& account, SettingsAccess&) {
                        return std::make_unique<ContactSession>(host, account, log_);
                    });
            }
        };
        setup.parts = [this](UiContext& context) {
            UiParts parts;
            auto list = std::make_unique<GroupedContactList>(log_);
            // The pointer is taken before the move hands the list over to the parts. It doesn't
            // own the list and must not be used once app_ is gone.
            list_ = list.get();
            parts.contact_list = std::move(list);
            auto dialogs =
                std::make_unique<AppDialogs>(std::make_unique<ContextDialogHost>(context));
            // Dialogs are answered from inside this hook, so a command that opens one can run to
            // its end without a user.
            dialogs->SetShownHook([this](ModalDialog& dialog) { Act(dialog); });
            parts.dialogs = std::move(dialogs);
            NotificationSetup notification_setup;
            notification_setup.device = std::make_unique<SignalLog>(log_);
            notification_setup.sound_folder = folder_.root();
            parts.notifier = std::make_unique<Notifications>(context.Library(), context.Settings(),
                                                             std::move(notification_setup));
            return parts;
        };
        setup.presenter = &presenter_;
        setup.quit = [] {};
        app_ = std::make_unique<UiApplication>(std::move(setup));
    }

    // The application goes first, while the log, loop, library and presenter it was given by
    // pointer or reference still exist.
    void TearDown() override { app_.reset(); }

    // Each step plays the user on the next dialog shown; without one the dialog is cancelled.
    void Act(ModalDialog& dialog) {
        log_.push_back("shown " + std::to_string(dialog.TemplateId()));
        if (!steps_.empty()) {
            // The step leaves the queue before it runs, because it may open a further dialog and
            // so re-enter Act. That inner call must find the following step at the front, not this
            // one again.
            const auto step = std::move(steps_.front());
            steps_.pop_front();
            step(dialog);
        }
        // Reached with no step queued, or when the step left the dialog open; rejecting it keeps
        // the test from waiting for a user.
        if (dialog.IsOpen()) dialog.Dialog()->reject();
    }

    // The account is saved before the request, since a request without a login raises the
    // incomplete-account event and opens the account dialog instead. The signed-in event is raised
    // by hand after it.
    void Connect(int32_t service) {
        AccountRecord account = app_->Settings().LoadAccount(service);
        account.login = "me@example.org";
        account.password = "secret";
        app_->Settings().SaveAccount(account);
        app_->Requests().Request(service, kStatusOnline);
        Raise(service, ImEvent::SignedIn);
    }

    // Feeds an event in through the session manager's Notify, without going through a session.
    // With the defaults the contact has an empty id and status 0, which is enough for account
    // events such as SignedIn.
    void Raise(int32_t service, ImEvent code, StrView8 id = "", int32_t status = 0) {
        ContactRecord contact(service);
        contact.code = code;
        contact.id = id;
        contact.status = status;
        app_->Manager().Notify(contact);
    }

    // Returns the lines that begin with prefix, in log order, but empties the whole log. After
    // Take("session") a "shown" line is gone too, and the next Take sees only what was logged
    // since. An empty prefix matches every line.
    std::vector<std::string> Take(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const std::string& line : log_) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        log_.clear();
        return lines;
    }

    testing::TempFolder folder_;
    platform::ManualClock clock_;
    platform::MainLoop loop_;
    lang::ResourceLibrary library_;
    UiLog log_;
    testing::RecordingPresenter presenter_;
    // Used up from the front, one per dialog shown, so steps are queued in the order in which the
    // dialogs open, nested ones included.
    std::deque<std::function<void(ModalDialog&)>> steps_;
    GroupedContactList* list_ = nullptr;
    // Declared last, so that even without TearDown it would be destroyed before the members it
    // refers to.
    std::unique_ptr<UiApplication> app_;
};

TEST_F(ProgramPartsTest, AContactComingOnlineSignalsAndOneGoingOfflineDoesNot) {
    app_->Settings().SetUserOnlineSound(true);
    app_->Settings().SetUserOnlineVibrate(true);
    app_->Settings().SetUserOnlineSoundFile("ding.wav");
    Connect(kJabber);
    // Ann is first seen as away and the log is then emptied, so what follows comes from her change
    // to online alone.
    Raise(kJabber, ImEvent::ContactStatus, "ann@example.org", kStatusAway);
    log_.clear();
    Raise(kJabber, ImEvent::ContactStatus, "ann@example.org", kStatusOnline);
    // The empty prefix takes everything, so this also proves that nothing else was logged. The
    // bare file name from the settings has been joined to the sound folder.
    EXPECT_EQ(Take(""),
              (std::vector<std::string>{"play " + folder_.Path("ding.wav"), "vibrate 2000"}));
    Raise(kJabber, ImEvent::ContactStatus, "ann@example.org", kStatusOffline);
    EXPECT_TRUE(Take("").empty());
}

TEST_F(ProgramPartsTest, AddContactCommandSendsTheContactToItsSession) {
    Connect(kJabber);
    steps_.push_back([](ModalDialog& dialog) {
        // Jabber is the one service connected, and it is the one entry offered. The step picks no
        // group, yet the contact goes out with "Friends".
        EXPECT_EQ(testing::Entries(dialog, res::kCtlAddService), (std::vector<QString>{"Jabber"}));
        testing::Type(dialog, res::kCtlAddId, QStringLiteral("ann@example.org"));
        Command(dialog, res::kCmdOk);
    });
    app_->Commands().Run(res::kCmdAddContact);
    EXPECT_EQ(Take("session"),
              (std::vector<std::string>{"session add ann@example.org Friends Friends"}));
}

TEST_F(ProgramPartsTest, AnAlreadyListedContactShowsItsMessageAndIsNotSent) {
    Connect(kJabber);
    list_->known.insert("ann@example.org");
    steps_.push_back([](ModalDialog& dialog) {
        testing::Type(dialog, res::kCtlAddId, QStringLiteral("ann@example.org"));
        Command(dialog, res::kCmdOk);
    });
    // Drops messages shown while connecting, so that the comparison below covers this command
    // alone.
    presenter_.Shown().clear();
    app_->Commands().Run(res::kCmdAddContact);
    EXPECT_TRUE(Take("session").empty());
    EXPECT_EQ(presenter_.Texts(),
              (std::vector<QString>{LibraryText(library_, res::kStrAlreadyInList)}));
}

TEST_F(ProgramPartsTest, RefusedInputShowsTheMessageThroughTheMessageBoxes) {
    Connect(kJabber);
    steps_.push_back([](ModalDialog& dialog) {
        // Matches the login that Connect stored for the account.
        testing::Type(dialog, res::kCtlAddId, QStringLiteral("me@example.org"));  // own login
        Command(dialog, res::kCmdOk);
    });
    presenter_.Shown().clear();
    app_->Commands().Run(res::kCmdAddContact);
    // Has to stop the test on failure, because the lines below index the first message.
    ASSERT_EQ(presenter_.Shown().size(), 1u);
    EXPECT_EQ(presenter_.Shown()[0].text, LibraryText(library_, res::kStrCannotAddSelf));
    EXPECT_EQ(presenter_.Shown()[0].caption, QStringLiteral("Quillo"));
    EXPECT_EQ(presenter_.Shown()[0].icon, platform::MessageIcon::kExclamation);
}

TEST_F(ProgramPartsTest, AnAuthorisationRequestAsksAndSendsTheAnswer) {
    Connect(kJabber);
    steps_.push_back([](ModalDialog& dialog) {
        EXPECT_EQ(dialog.TemplateId(), res::kDlgAuthorisation);
        testing::Check(dialog, res::kCtlAuthAddToList, true);
        Command(dialog, res::kCmdYes);
    });
    // Confirms the add-contact dialog that follows the yes. Nothing is typed, so the id in the
    // logged line comes from the request itself.
    steps_.push_back([](ModalDialog& dialog) { Command(dialog, res::kCmdOk); });
    Raise(kJabber, ImEvent::AuthorisationRequest, "eve@example.org");
    EXPECT_TRUE(Take("session").empty());  // the question waits for the delivery to return
    testing::RunPostedReactions();
    // The order matters here: the contact is added first, then the answer goes out, with 13 as its
    // event number.
    EXPECT_EQ(Take("session"),
              (std::vector<std::string>{"session add eve@example.org Friends Friends",
                                        "session answer eve@example.org 13"}));
}

TEST_F(ProgramPartsTest, AnIncompleteAccountOpensItsSettings) {
    steps_.push_back([](ModalDialog& dialog) {
        EXPECT_EQ(dialog.TemplateId(), res::kDlgAccount);
        // Rows in the service list count from 0 and service numbers from 1, hence the minus one.
        EXPECT_EQ(platform::ListSelection(dialog.Dialog()->Control(res::kCtlAccountService)),
                  kMsn - 1);
        testing::Type(dialog, res::kCtlAccountLogin, QStringLiteral("me@example.com"));
        testing::Type(dialog, res::kCtlAccountPassword, QStringLiteral("pw"));
        Command(dialog, res::kCmdOk);
    });
    app_->Requests().Request(kMsn, kStatusOnline);  // no login yet: event AccountIncomplete
    testing::RunPostedReactions();
    EXPECT_EQ(app_->Settings().LoadAccount(kMsn).login.Sv(), "me@example.com");
}

TEST_F(ProgramPartsTest, CustomStatusesGetTheirStatusMenuItems) {
    steps_.push_back([](ModalDialog& dialog) {
        // The editor opens inside this command, so the second step runs before the next line
        // closes the outer dialog.
        Command(dialog, res::kCmdCustomAdd);  // online is selected
        Command(dialog, res::kCmdCustomDone);
    });
    steps_.push_back([](ModalDialog& dialog) {
        testing::Type(dialog, res::kCtlEditorText, QStringLiteral("Around"));
        Command(dialog, res::kCmdOk);
    });
    app_->Commands().Run(res::kCmdCustomMsn);
    ASSERT_EQ(app_->CustomStatuses()->Count(kMsn), 1);
    const CustomStatus* entry = app_->CustomStatuses()->Entry(kMsn, 0);
    EXPECT_EQ(entry->command_id, static_cast<int32_t>(res::kFirstCustomCommand));
    QAction* online = app_->StatusMenu()->StatusItem(kMsn, kStatusOnline);
    ASSERT_NE(online, nullptr);
    ASSERT_NE(online->menu(), nullptr);  // the plain item became a submenu
    // A second store reads the same folder afresh, which proves that the entry reached the disk
    // and not just the running program's memory.
    CustomStatusStore saved(folder_.root());
    saved.Load();
    EXPECT_EQ(saved.Count(kMsn), 1);
}

TEST_F(ProgramPartsTest, OptionsReachTheContactList) {
    steps_.push_back([](ModalDialog& dialog) {
        testing::Check(dialog, res::kCtlOptOnlineOnly, true);
        Command(dialog, res::kCmdOk);
    });
    // Removes whatever the list logged during start-up.
    log_.clear();
    app_->Commands().Run(res::kCmdOptions);
    // Confirming passes on both list options, including the unchanged one, so "list groups 0" is
    // expected although the step touched only the first.
    EXPECT_EQ(Take("list"), (std::vector<std::string>{"list online only 1", "list groups 0"}));
}

}  // namespace
}  // namespace quillo::ui
