/*
 * Sorts connection faults into three ways out: remembered for later while retries go on, offered
 * as a question of trust, or shown at once.
 */
#include "ui/event_sink/connection_fault_messages.h"

#include "core/session/event_codes.h"
#include "ui/common/ui_messages.h"
#include "ui/event_sink/connection_fault_text.h"

namespace quillo::ui {

void ConnectionFaultMessages::OnFault(const FaultRecord& record) {
    const int32_t service = record.protocol;
    // An id outside the known services stops here, before it can index the array, whose slot is
    // the id less kFirstService.
    if (!IsValidService(service)) return;
    const ConnectionFault& fault = record.fault;
    if (record.retried) {
        // No box while the retries last: the lost connection's box names it in the end.
        retried_[static_cast<size_t>(service - kFirstService)] =
            FaultText(context_.Library(), service, fault);
        return;
    }
    if (fault.Trustable()) {
        trust_.Offer(service, fault);
        return;
    }
    context_.Messages().ShowText(FaultText(context_.Library(), service, fault),
                                 platform::MessageIcon::kStop);
}

QString ConnectionFaultMessages::RetriedFault(int32_t service) const {
    return IsValidService(service) ? retried_[static_cast<size_t>(service - kFirstService)]
                                   : QString();
}

void ConnectionFaultMessages::SignedIn(int32_t service) {
    // Without this, a fault that was overcome by signing in would be named as the cause of a later
    // loss.
    if (IsValidService(service)) retried_[static_cast<size_t>(service - kFirstService)].clear();
}

}  // namespace quillo::ui
