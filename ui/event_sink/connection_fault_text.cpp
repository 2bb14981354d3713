/*
 * Turns a connection fault into the sentence shown to the user. FaultText picks a sentence by the
 * kind of fault and fills in the service name, the host and, for two kinds, the wording that
 * FaultReasonText looks up in its table. Both functions keep no state and return an empty string
 * when they have no text.
 */
#include "ui/event_sink/connection_fault_text.h"

#include "lang/resource_ids.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

QString FaultReasonText(const lang::ResourceLibrary& library, FaultReason reason) {
    struct Entry {
        FaultReason reason;
        uint32_t text;
    };
    static constexpr Entry kReasons[] = {
        {FaultReason::kRefused, res::kStrFaultRefused},
        {FaultReason::kUnknownHost, res::kStrFaultUnknownHost},
        {FaultReason::kUnreachable, res::kStrFaultUnreachable},
        {FaultReason::kOther, res::kStrFaultNetworkError},
        {FaultReason::kUntrustedIssuer, res::kStrFaultUntrustedIssuer},
        {FaultReason::kSelfSigned, res::kStrFaultSelfSigned},
        {FaultReason::kExpired, res::kStrFaultExpired},
        {FaultReason::kNotYetValid, res::kStrFaultNotYetValid},
        {FaultReason::kOtherHost, res::kStrFaultOtherHost},
        {FaultReason::kWeakKey, res::kStrFaultWeakKey},
        {FaultReason::kBadCertificate, res::kStrFaultBadCertificate},
    };
    for (const Entry& entry : kReasons)
        if (entry.reason == reason) return LibraryText(library, entry.text);
    // A reason without a table row ends here, and FaultText then fills its place in the sentence
    // with nothing, so a new FaultReason needs a row of its own.
    return {};
}

QString FaultText(const lang::ResourceLibrary& library, int32_t service,
                  const ConnectionFault& fault) {
    const QString name = ServiceNameText(service);
    const QString host = FromUtf8(fault.host);
    const QString address = host + QLatin1Char(':') + QString::number(fault.port);
    switch (fault.kind) {
        case FaultKind::kCouldNotConnect:
            // One arg call with several strings replaces the markers in a single pass, so a
            // percent sign inside a host or name is not taken for a marker. Chained calls would
            // lose that.
            return LibraryText(library, res::kStrCouldNotConnect)
                .arg(name, address, FaultReasonText(library, fault.reason));
        case FaultKind::kConnectTimedOut:
            return LibraryText(library, res::kStrConnectTimedOut).arg(name, address);
        case FaultKind::kTlsTimedOut:
            return LibraryText(library, res::kStrTlsTimedOut).arg(name, address);
        case FaultKind::kSignInTimedOut:
            return LibraryText(library, res::kStrSignInTimedOut).arg(name, address);
        case FaultKind::kTlsDropped:
            return LibraryText(library, res::kStrTlsDropped).arg(name, address);
        // Takes the bare host, without the port.
        case FaultKind::kCertificate:
            return LibraryText(library, res::kStrCertificateRejected)
                .arg(name, host, FaultReasonText(library, fault.reason));
        // These kinds leave the switch and give the empty string.
        case FaultKind::kSendQueueFull:  // send losses are only logged
        case FaultKind::kSendStalled:
        case FaultKind::kNone:
            break;
    }
    return {};
}

}  // namespace quillo::ui
