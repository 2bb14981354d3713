// A whole window program on a manual clock: the application object with the English language
// library, settings in a fresh folder, logging sessions for every service, and parts and a
// message presenter that write down what they are asked.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/model/contact_record.h"
#include "core/session/event_codes.h"
#include "lang/resource_library.h"
#include "platform/clock.h"
#include "platform/main_loop.h"
#include "tests/lang/qt_test_support.h"
#include "tests/storage/temp_folder.h"
#include "tests/ui/ui_fakes.h"
#include "ui/app/ui_application.h"
#include "ui/common/ui_text.h"

namespace quillo::testing {

class UiFixture : public ::testing::Test {
  protected:
    UiFixture() : loop_(clock_) {}
    ~UiFixture() override { app_.reset(); }

    void SetUp() override {
        ASSERT_EQ(library_.Open(LanguageLibraryPath(LibraryFile())), lang::OpenResult::kOk);
        MakeApp();
    }

    virtual const char* LibraryFile() const { return "reslib_eng.dll"; }

    void MakeApp() {
        app_.reset();
        ui::UiSetup setup;
        setup.library = &library_;
        setup.loop = app_loop_;
        setup.settings_folder = folder_.root();
        setup.settings_options.use_secret_service = false;
        setup.register_sessions = [this](SessionManager& m) {
            if (sessions_) {
                sessions_(m);
            } else {
                RegisterLoggingSessions(m, log_);
            }
        };
        setup.parts = [this](ui::UiContext&) {
            ui::UiParts parts;
            auto list = std::make_unique<LoggingContactList>(log_);
            list->create_result = list_creates_;
            list_ = list.get();
            auto chats = std::make_unique<LoggingChats>(log_);
            chats_ = chats.get();
            parts.contact_list = std::move(list);
            parts.chats = std::move(chats);
            parts.dialogs = std::make_unique<LoggingDialogs>(log_);
            parts.notifier = std::make_unique<LoggingNotifier>(log_);
            return parts;
        };
        setup.presenter = &presenter_;
        setup.quit = [this] { ++quits_; };
        app_ = std::make_unique<ui::UiApplication>(std::move(setup));
    }

    // Gives the services accounts with a login and a password, so that they can start.
    void CompleteAccounts(std::initializer_list<int32_t> services) {
        for (int32_t service : services) {
            AccountRecord account = app_->Settings().LoadAccount(service);
            account.login = "login" + std::to_string(service);
            account.password = "secret";
            app_->Settings().SaveAccount(account);
        }
    }

    // Starts the service with the status and lets it report that it is signed in.
    void Connect(int32_t service, int32_t status = kStatusOnline) {
        CompleteAccounts({service});
        app_->Requests().Request(service, status);
        Raise(service, ImEvent::SignedIn);
    }

    void Raise(int32_t service, ImEvent code, StrView8 id = "", int32_t status = 0) {
        ContactRecord contact(service);
        contact.code = code;
        contact.id = id;
        contact.status = status;
        app_->Manager().Notify(contact);
    }

    void Run(uint32_t command) { app_->Commands().Run(command); }

    // The log lines that begin with prefix, once the reactions waiting in the loop have run;
    // then the log is emptied.
    std::vector<std::string> Take(const std::string& prefix = "") {
        RunPostedReactions();
        std::vector<std::string> lines;
        for (const std::string& line : log_) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        log_.clear();
        return lines;
    }

    QString Text(uint32_t id) const { return ui::LibraryText(library_, id); }

    TempFolder folder_;
    platform::ManualClock clock_;
    platform::MainLoop loop_;
    lang::ResourceLibrary library_;
    UiLog log_;
    RecordingPresenter presenter_;
    bool list_creates_ = true;
    // The application's loop and sessions: by default the manual-clock loop and logging sessions.
    platform::MainLoop* app_loop_ = &loop_;
    std::function<void(SessionManager&)> sessions_;
    int quits_ = 0;
    LoggingContactList* list_ = nullptr;
    LoggingChats* chats_ = nullptr;
    std::unique_ptr<ui::UiApplication> app_;
};

}  // namespace quillo::testing
