// How the window tells the user about connection faults: a box for a connection that could not
// be made or a certificate that was refused (or the question of trust, for an unknown issuer),
// and, for the faults that are retried, the last one of each service, which the box of a lost
// connection names once the retries are used up.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "core/model/fault_record.h"
#include "core/model/protocol_id.h"
#include "ui/dialogs/certificate_trust_offer.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

class ConnectionFaultMessages {
  public:
    explicit ConnectionFaultMessages(UiContext& context) : context_(context), trust_(context) {}

    void OnFault(const FaultRecord& record);
    // The service's last retried fault since it last signed in; empty when none.
    QString RetriedFault(int32_t service) const;
    void SignedIn(int32_t service);

  private:
    UiContext& context_;
    std::array<QString, kServiceCount> retried_;
    CertificateTrustOffer trust_;
};

}  // namespace quillo::ui
