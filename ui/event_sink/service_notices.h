// The notices of a service's sign-in and stream that the user should hear of: a sign-on step
// the server left out (event SignOnStepMissing), a redirect past the bound or to an unusable
// address (110, 111), a stream that could not be read (120) and a contact list cut short (121).
// Each becomes a message, "Service: what happened", followed by the service's own words when it
// gave some. A server that repeats its fault on every reconnection is reported once until the
// service signs in again.
#pragma once

#include <array>
#include <cstdint>

#include "core/model/protocol_id.h"
#include "core/model/record.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

class ServiceNotices {
  public:
    explicit ServiceNotices(UiContext& context) : context_(context) {}

    // False when the record is none of these notices.
    bool OnEvent(const Record& record);
    void SignedIn(int32_t service);

  private:
    UiContext& context_;
    // Per service, a bit per notice already shown since the last sign-in.
    std::array<uint32_t, kServiceCount> shown_{};
};

}  // namespace quillo::ui
