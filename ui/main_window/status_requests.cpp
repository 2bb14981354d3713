/*
 * Turns a request for a status into a stop, a change on the running session or a start, and
 * records it first in the connection states.
 */
#include "ui/main_window/status_requests.h"

#include "core/model/protocol_id.h"
#include "platform/qt/qt_text.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

namespace {

constexpr int32_t kStatusWithoutRequest = 7;

}  // namespace

void StatusRequests::Request(int32_t service, int32_t status, StrView16 text) {
    if (!IsValidService(service)) return;
    // Comes before the checks below, so a status that goes no further is still passed to the
    // states.
    states_.SetRequestedStatus(service, status);
    if (status == kStatusOffline) {
        if (states_.StateOf(service) != ConnectionState::kOffline) manager_.Stop(service, false);
        return;
    }
    if (status == kStatusFreeForChat || status == kStatusWithoutRequest) return;
    if (status < 0 || status > kHighestStatus) return;

    decltype(AccountRecord::status_text) text8;
    AssignUtf8(platform::ToQString(text), text8);
    if (states_.IsConnected(service)) {
        manager_.SetStatus(service, status, text8);
        return;
    }
    AccountRecord account = settings_.LoadAccount(service);
    account.status = status;
    // An empty text keeps the stored account's own status text; the connected branch above sends
    // the empty text instead.
    if (!text.IsEmpty()) account.status_text = text8;
    manager_.Start(account);
}

}  // namespace quillo::ui
