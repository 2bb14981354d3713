// The main window's command table: exit, about, the timers toggle, chats, the status commands of
// one service or of all services, the contact commands (with those of the contact list's menu),
// the account, options, sounds and custom statuses dialogs, the custom status items of the
// status menu, and the tray's show or hide.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/event_sink/window_event_sink.h"
#include "ui/main_window/connection_states.h"
#include "ui/main_window/status_requests.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

class MainWindowCommands {
  public:
    MainWindowCommands(UiContext& context, const ConnectionStates& states, StatusRequests& requests,
                       WindowEventSink& sink, std::function<void()> exit)
        : context_(context),
          states_(states),
          requests_(requests),
          sink_(sink),
          exit_(std::move(exit)) {}
    MainWindowCommands(const MainWindowCommands&) = delete;
    MainWindowCommands& operator=(const MainWindowCommands&) = delete;

    void Run(uint32_t command);

    // Whether command 40086 holds every program timer.
    bool TimersSuspended() const { return timers_suspended_; }

  private:
    bool RunDialogCommand(uint32_t command);
    void RequestAllServices(uint32_t command);
    void StopAllServices();
    void ToggleTimers();
    // Contact commands need a connected service; false (after saying so) when none is.
    bool NeedConnectedService();
    // The selected contact when it has an id; null otherwise.
    const ContactRecord* SelectedContact();
    void RenameSelected();
    void RemoveSelected();
    // The contact menu's and the Delete key's removal: only after the user says yes.
    void RemoveSelectedAfterQuestion();
    void ChatWithSelected();
    // Block, unblock or authorise the selected contact.
    void ContactCommand(uint32_t command);
    void ShowOrHideWindow();
    void ChooseCustomStatus(uint32_t command);

    UiContext& context_;
    const ConnectionStates& states_;
    StatusRequests& requests_;
    WindowEventSink& sink_;
    std::function<void()> exit_;
    bool timers_suspended_ = false;
};

}  // namespace quillo::ui
