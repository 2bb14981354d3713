// The window program's side of the session manager: each event goes to the contact list, the
// chats, the dialogs or the notifications, or becomes a message of the language library's
// texts; service state changes drive the status bar. Sign-in and stream notices become messages.
#pragma once

#include <cstdint>

#include "core/model/contact_record.h"
#include "core/session_manager/ui_event_sink.h"
#include "ui/common/after_delivery.h"
#include "ui/event_sink/connection_fault_messages.h"
#include "ui/event_sink/service_notices.h"
#include "ui/main_window/connection_states.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

class WindowEventSink final : public UiEventSink {
  public:
    WindowEventSink(UiContext& context, ConnectionStates& states)
        : context_(context), states_(states), faults_(context), notices_(context) {}

    void OnEvent(const Record& record) override;
    void OnServiceOffline(int32_t service) override;
    void OnListRefresh() override;
    void OnServiceStarting(const AccountRecord& account) override;

    // While set (the default), an account without login or password is reported and its
    // settings dialog opened; the commands that start several services at once clear it.
    bool PromptOnIncompleteAccount() const { return prompt_on_incomplete_account_; }
    void SetPromptOnIncompleteAccount(bool on) { prompt_on_incomplete_account_ = on; }

  private:
    void OnContactEvent(const ContactRecord& contact, ImEvent code);
    void OnIncompleteAccount(int32_t service);
    // Shows text before + service name + text after.
    void ShowAroundService(uint32_t before, int32_t service, uint32_t after);
    void ShowMissedMessages(const Record& record);
    void ShowNotDelivered(const Record& record);

    UiContext& context_;
    ConnectionStates& states_;
    ConnectionFaultMessages faults_;
    ServiceNotices notices_;
    bool prompt_on_incomplete_account_ = true;
    // Message boxes and dialogs open from here, never inside the delivery of their event.
    AfterDelivery later_;
};

}  // namespace quillo::ui
