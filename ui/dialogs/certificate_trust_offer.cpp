/*
 * Asks whether to trust a refused server certificate and, on Yes, saves it, trusts it in the
 * running program and restarts the service. Offer only posts the question; Ask does the work later
 * from the event loop.
 */
#include "ui/dialogs/certificate_trust_offer.h"

#include <QTimer>

#include "lang/resource_ids.h"
#include "net/tls/certificate_check.h"
#include "storage/settings_store.h"
#include "storage/trusted_certificates.h"
#include "ui/common/ui_messages.h"
#include "ui/common/ui_text.h"
#include "ui/event_sink/connection_fault_text.h"

namespace quillo::ui {

QString CertificateTrustOffer::QuestionText(const lang::ResourceLibrary& library, int32_t service,
                                            const ConnectionFault& fault) {
    // Passing all six strings in one arg call replaces the markers in a single pass, so a percent
    // sign in text from the server is not taken for a marker.
    return LibraryText(library, res::kStrTrustCertificateQuestion)
        .arg(ServiceNameText(service), FromUtf8(fault.host), FaultReasonText(library, fault.reason),
             FromUtf8(fault.fingerprint), FromUtf8(fault.not_before), FromUtf8(fault.not_after));
}

void CertificateTrustOffer::Offer(int32_t service, const ConnectionFault& fault) {
    if (!fault.Trustable()) return;
    // The lambda copies the fault, because the caller's reference may be gone when the timer
    // fires. guard_ as context drops the call if this object is destroyed first.
    QTimer::singleShot(0, &guard_, [this, service, fault] { Ask(service, fault); });
}

void CertificateTrustOffer::Ask(int32_t service, const ConnectionFault& fault) {
    // The manager still offers this very certificate: no later start replaced it meanwhile.
    const ConnectionFault* offered = context_.Manager().OfferedCertificate(service);
    // Both fingerprint and host must match, since trust is given to that pair.
    if (offered == nullptr || !offered->fingerprint.Equals(fault.fingerprint) ||
        !offered->host.Equals(fault.host))
        return;
    const QString question = QuestionText(context_.Library(), service, fault);
    if (context_.Messages().Ask(question) != platform::MessageAnswer::kYes) return;
    SettingsStore& settings = context_.Settings();
    // Saving comes first: if it fails, nothing is trusted in memory and the service isn't
    // restarted.
    if (!AddTrustedCertificate(settings.Folder(), service,
                               {fault.host.ToStd(), fault.fingerprint.ToStd()})) {
        context_.Messages().ShowText(
            LibraryText(context_.Library(), res::kStrTrustedCertificateNotSaved)
                .arg(QString::fromStdString(TrustedCertificatesPath(settings.Folder(), service))),
            platform::MessageIcon::kStop);
        return;
    }
    // Must precede Start, so that the new connection already finds the certificate trusted.
    net::TrustCertificate(fault.host, fault.fingerprint);
    context_.Manager().Start(settings.LoadAccount(service));
}

}  // namespace quillo::ui
