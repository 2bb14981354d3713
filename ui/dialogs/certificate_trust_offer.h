// The question whether to trust a server certificate that failed only because no known authority
// vouches for it (or it signed itself). The question is posted: it never opens inside the call
// that reported the certificate, so no socket delivery waits on a box. Only an explicit Yes
// trusts the certificate: it is kept in the account's file of trusted certificates, trusted from
// now on for that host, and the service is started again.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "core/model/connection_fault.h"
#include "ui/panes/ui_context.h"

namespace quillo::ui {

class CertificateTrustOffer {
  public:
    explicit CertificateTrustOffer(UiContext& context) : context_(context) {}
    CertificateTrustOffer(const CertificateTrustOffer&) = delete;
    CertificateTrustOffer& operator=(const CertificateTrustOffer&) = delete;

    // Posts the question for the service's refused certificate; an offer still waiting for the
    // same service is replaced.
    void Offer(int32_t service, const ConnectionFault& fault);

    // The question's text.
    static QString QuestionText(const lang::ResourceLibrary& library, int32_t service,
                                const ConnectionFault& fault);

  private:
    void Ask(int32_t service, const ConnectionFault& fault);

    UiContext& context_;
    // Posted questions die with it.
    QObject guard_;
};

}  // namespace quillo::ui
