// The whole window program with the real contact list and chats: the application object with
// the English language library, settings in a fresh folder and message boxes written down. The
// sessions are the test's: by default each service gets one that writes down the messages it
// is asked to send; a test may register real ones and run the loop inside Qt's.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/session/event_codes.h"
#include "core/session/im_session.h"
#include "platform/clock.h"
#include "platform/main_loop.h"
#include "tests/lang/qt_test_support.h"
#include "tests/storage/temp_folder.h"
#include "tests/ui/ui_fakes.h"
#include "ui/app/ui_application.h"
#include "ui/chat/chat_manager.h"
#include "ui/chat/chat_window.h"
#include "ui/contact_list/contact_list_view.h"
#include "ui/notifications/notifications.h"
#include "ui/panes/ui_parts.h"

namespace quillo::testing {

class SendingSession final : public ImSession {
  public:
    SendingSession(SessionHost& host, AccountRecord& account, std::vector<std::string>& sent)
        : ImSession(host, account), sent_(sent) {}
    void Connect() override { ReportReadyToSend(); }
    void SetStatusWithText(int32_t, StrView8) override {}
    void SetStatus(int32_t) override {}
    SendResult SendMessage(const MessageRecord& message) override {
        sent_.push_back(message.contact.id.ToStd() + " " + message.text.ToStd());
        return SendResult::kSent;
    }
    void RemoveContact(const ContactRecord& contact) override {
        sent_.push_back("remove " + contact.id.ToStd());
    }

  private:
    std::vector<std::string>& sent_;
};

class MessengerFixture : public ::testing::Test {
  protected:
    MessengerFixture() : loop_(clock_) {}

    void SetUp() override {
        ASSERT_EQ(library_.Open(LanguageLibraryPath(library_file_)), lang::OpenResult::kOk);
        if (layout_ != nullptr) {
            // As a settings file of an earlier start holds the choice.
            std::ofstream file(folder_.root() + "/quillo.cfg", std::ios::binary);
            file << "Layout:" << layout_ << "\r\n";
        }
        MakeApp();
    }
    // The program as a start makes it, over the settings folder as it stands.
    void MakeApp() {
        ui::UiSetup setup;
        setup.library = &library_;
        setup.loop = app_loop_;
        setup.settings_folder = folder_.root();
        setup.settings_options.use_secret_service = false;
        setup.register_sessions = [this](SessionManager& manager) {
            if (sessions_) return sessions_(manager);
            for (int32_t service = kFirstService; service <= kLastService; ++service) {
                manager.RegisterFactory(
                    service, [this](SessionHost& host, AccountRecord& account, SettingsAccess&) {
                        return std::make_unique<SendingSession>(host, account, sent_);
                    });
            }
        };
        setup.presenter = &presenter_;
        setup.quit = [] {};
        setup.history_path = history_path_;
        if (notification_bus_) {
            setup.parts = [this](ui::UiContext& context) {
                ui::UiParts parts = ui::MakeUiParts(context);
                ui::NotificationSetup notifications;
                notifications.anchor = [&context] { return context.MainWindowWidget(); };
                notifications.bus = notification_bus_;
                parts.notifier = std::make_unique<ui::Notifications>(
                    context.Library(), context.Settings(), std::move(notifications));
                return parts;
            };
        }
        app_ = std::make_unique<ui::UiApplication>(std::move(setup));
    }
    void TearDown() override { app_.reset(); }

    ui::ContactListView& List() { return dynamic_cast<ui::ContactListView&>(app_->ContactList()); }
    ui::ChatManager& Chats() { return dynamic_cast<ui::ChatManager&>(app_->Chats()); }
    ui::ChatWindow& ChatWindow() { return Chats().Window(); }

    void SetAccount(int32_t service, const std::string& login, const std::string& host = "",
                    int32_t port = 0) {
        AccountRecord account = app_->Settings().LoadAccount(service);
        account.login = StrView8(login);
        account.password = "secret";
        if (!host.empty()) account.host = StrView8(host);
        if (port != 0) account.port = port;
        app_->Settings().SaveAccount(account);
    }
    // Starts the service with the status and lets it report that it is signed in.
    void Connect(int32_t service, int32_t status = kStatusOnline) {
        SetAccount(service, "login" + std::to_string(service));
        app_->Requests().Request(service, status);
        ContactRecord self(service);
        self.code = ImEvent::SignedIn;
        app_->Manager().Notify(self);
    }
    void Report(ContactRecord contact, ImEvent code = ImEvent::ContactAdded) {
        contact.code = code;
        app_->Manager().Notify(contact);
    }
    void Deliver(const ContactRecord& from, StrView8 text) {
        MessageRecord message(from);
        message.code = ImEvent::Message;
        message.SetText(text);
        app_->Manager().Notify(message);
    }

    // What SetUp starts the program with: the language library and, when set, the layout the
    // settings file holds ("desktop" or "compact").
    const char* library_file_ = "reslib_eng.dll";
    const char* layout_ = nullptr;
    // When set, the program keeps its history in this file.
    std::string history_path_;
    // When set, the desktop notifications go to this bus.
    std::function<QDBusConnection()> notification_bus_;
    TempFolder folder_;
    platform::ManualClock clock_;
    platform::MainLoop loop_;
    platform::MainLoop* app_loop_ = &loop_;
    std::function<void(SessionManager&)> sessions_;
    lang::ResourceLibrary library_;
    RecordingPresenter presenter_;
    std::vector<std::string> sent_;
    std::unique_ptr<ui::UiApplication> app_;
};

}  // namespace quillo::testing
