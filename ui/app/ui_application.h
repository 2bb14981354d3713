// The application object of the window program: it owns the settings store, the session
// manager, the event sink, the main window with its status bar and status menu, the custom
// statuses and the parts, and it is the context every part reaches the others through.
//
// Construction runs the start-up up to the main window's creation (settings, manager, sink,
// window, custom statuses, tray); Start shows the window where it was left, applies the list
// options and connects the services when "Autoconnect" is on. Destruction keeps the window's
// place and saves the settings a last time.
//
// The settings choose the layout ("Layout": "desktop", the default, or "compact"). A settings
// file made by this start sends with Enter and announces new messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/session_manager/session_manager.h"
#include "lang/resource_library.h"
#include "platform/main_loop.h"
#include "platform/qt/window_layout.h"
#include "storage/history/history.h"
#include "storage/settings_autosave.h"
#include "storage/settings_store.h"
#include "ui/common/message_presenter.h"
#include "ui/common/ui_messages.h"
#include "ui/event_sink/window_event_sink.h"
#include "ui/history/history_window.h"
#include "ui/main_window/connection_states.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/main_window_commands.h"
#include "ui/main_window/status_requests.h"
#include "ui/main_window/tray_icon.h"
#include "ui/panes/ui_context.h"
#include "ui/panes/ui_parts.h"
#include "ui/status_menu/custom_status_items.h"
#include "ui/status_menu/custom_status_menu.h"

namespace quillo::ui {

struct UiSetup {
    // Both outlive the application.
    const lang::ResourceLibrary* library = nullptr;
    platform::MainLoop* loop = nullptr;
    // Holds "quillo.cfg" and "CustomStatuses.xml".
    std::string settings_folder;
    SettingsStoreOptions settings_options;
    // Registers the protocol sessions with the manager.
    std::function<void(SessionManager&)> register_sessions;
    UiPartsFactory parts = MakeUiParts;
    // Null: modal message boxes. Otherwise outlives the application.
    MessagePresenter* presenter = nullptr;
    // Ends the event loop once the main window is gone; null: QCoreApplication::quit.
    std::function<void()> quit;
    // The conversation history file; empty: no history is kept.
    std::string history_path;
};

class UiApplication final : public UiContext {
  public:
    // setup.library and setup.loop must be set.
    explicit UiApplication(UiSetup setup);
    ~UiApplication();
    UiApplication(const UiApplication&) = delete;
    UiApplication& operator=(const UiApplication&) = delete;

    // Shows the main window, gives the contact list the "OnlineOnly" and then the "WithGroups"
    // setting, and with "Autoconnect" asks every service for its saved status.
    void Start();
    // A later start of the program asks for this: the main window comes to the front, then the
    // first open chat window or dialog.
    void BringToFront();
    // Command 40007 and closing the window: the window goes and the event loop ends.
    void Exit();

    MainWindow& Window() { return *window_; }
    MainWindowCommands& Commands() { return *commands_; }
    StatusRequests& Requests() { return *requests_; }
    WindowEventSink& Sink() { return *sink_; }
    ConnectionStates& States() { return *states_; }
    // Null when the menu bar could not be made.
    CustomStatusMenu* StatusMenu() { return status_menu_.get(); }
    // Null when the desktop has no tray (always on the offscreen platform).
    TrayIcon* Tray() { return tray_.get(); }
    // The unread messages of all chats, as the chats count them.
    int UnreadMessages() const;

    // UiContext
    const lang::ResourceLibrary& Library() const override { return library_; }
    SettingsStore& Settings() override { return *settings_; }
    SessionManager& Manager() override { return *manager_; }
    platform::MainLoop& Loop() override { return loop_; }
    UiMessages& Messages() override { return *messages_; }
    const ConnectionStates& Connections() const override { return *states_; }
    CustomStatusItems* CustomStatuses() override { return custom_statuses_.get(); }
    QWidget* MainWindowWidget() override { return window_.get(); }
    void RunCommand(uint32_t command) override { commands_->Run(command); }
    void ChatUnreadChanged(StrView8 id) override;
    ContactListPane& ContactList() override { return *parts_.contact_list; }
    ChatPane& Chats() override { return *parts_.chats; }
    DialogLauncher& Dialogs() override { return *parts_.dialogs; }
    history::History* ConversationHistory() override { return history_.get(); }
    void OpenConversationHistory() override;
    // Null until the history window was first opened.
    HistoryWindow* HistoryWindowShown() { return history_window_.get(); }
    Notifier& Notifications() override { return *parts_.notifier; }

  private:
    void CreateWindow();
    void AutoConnect();
    // Desktop layout: the welcome pane while no account has a login.
    void UpdateWelcome();
    void SaveWindowPlace();

    const lang::ResourceLibrary& library_;
    platform::MainLoop& loop_;
    // The program's layout before this application chose its own; it comes back at the end.
    platform::WindowLayout layout_before_;
    std::function<void()> quit_;
    BoxMessagePresenter box_presenter_;
    // Declared in creation order; destroyed the other way round, so the parts go before the
    // main window (they may own windows parented to it) and everything before the settings.
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<history::History> history_;  // outlives the manager that reports to it
    std::unique_ptr<SessionManager> manager_;
    std::unique_ptr<UiMessages> messages_;
    std::unique_ptr<SettingsAutosave> autosave_;
    std::unique_ptr<ConnectionStates> states_;
    std::unique_ptr<StatusRequests> requests_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<CustomStatusMenu> status_menu_;
    std::unique_ptr<CustomStatusItems> custom_statuses_;
    std::unique_ptr<TrayIcon> tray_;
    UiParts parts_;
    std::unique_ptr<WindowEventSink> sink_;
    std::unique_ptr<MainWindowCommands> commands_;
    std::unique_ptr<HistoryWindow> history_window_;
};

}  // namespace quillo::ui
