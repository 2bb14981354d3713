// Asking for a status on one service: the status is remembered as the service's requested
// status; offline stops a connecting or connected service; free for chat (3) and 7 go no further;
// any other status up to 9 goes to the running session when the service is connected, and
// otherwise starts the service with its account from the settings.
#pragma once

#include <cstdint>

#include "core/session/settings_access.h"
#include "core/session_manager/session_manager.h"
#include "core/text/str.h"
#include "ui/main_window/connection_states.h"

namespace quillo::ui {

class StatusRequests {
  public:
    static constexpr int32_t kHighestStatus = 9;

    StatusRequests(SessionManager& manager, SettingsAccess& settings, ConnectionStates& states)
        : manager_(manager), settings_(settings), states_(states) {}

    // text may be empty (no status text).
    void Request(int32_t service, int32_t status, StrView16 text = {});

  private:
    SessionManager& manager_;
    SettingsAccess& settings_;
    ConnectionStates& states_;
};

}  // namespace quillo::ui
