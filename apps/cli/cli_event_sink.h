// The command-line client's user interface: every event of the session manager becomes one
// JSON line, and the two service state changes without an event code of their own become
// {"service": S, "state": "connecting"} and {"service": S, "state": "offline"}.
#pragma once

#include <utility>

#include "apps/cli/line_output.h"
#include "core/conversation/conversation_states.h"
#include "core/session_manager/ui_event_sink.h"

namespace quillo::cli {

class CliEventSink final : public UiEventSink {
  public:
    // The conversations, when given, follow every event (unread counts for "contacts").
    explicit CliEventSink(LineOutput out, ConversationStates* conversations = nullptr)
        : out_(std::move(out)), conversations_(conversations) {}

    void OnEvent(const Record& record) override;
    void OnServiceOffline(int32_t service) override;
    void OnListRefresh() override {}  // the listing is asked for with "contacts"
    void OnServiceStarting(const AccountRecord& account) override;

  private:
    void State(int32_t service, StrView8 state);

    LineOutput out_;
    ConversationStates* conversations_;
};

}  // namespace quillo::cli
