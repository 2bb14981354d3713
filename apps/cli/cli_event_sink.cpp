/*
 * Passes each event to the conversation states before printing it, so they have seen the event by
 * the time its line is out.
 */
#include "apps/cli/cli_event_sink.h"

#include "apps/cli/json_line.h"
#include "apps/cli/record_json.h"

namespace quillo::cli {

void CliEventSink::OnEvent(const Record& record) {
    if (conversations_ != nullptr) conversations_->OnEvent(record);
    out_(EventJson(record));
}

void CliEventSink::OnServiceOffline(int32_t service) {
    // Dropped before the offline line is printed, in the same order as in OnEvent.
    if (conversations_ != nullptr) conversations_->ForgetService(service);
    State(service, "offline");
}

void CliEventSink::OnServiceStarting(const AccountRecord& account) {
    State(account.protocol, "connecting");
}

void CliEventSink::State(int32_t service, StrView8 state) {
    out_(JsonLine().Number("service", service).Text("state", state).Finish());
}

}  // namespace quillo::cli
