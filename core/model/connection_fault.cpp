/*
 * Turns a ConnectionFault into English text, as FaultRecord does on construction to fill its text
 * field. DescribeFault picks a sentence by the fault's kind and calls FaultReasonText only for the
 * two kinds whose sentence has a reason in parentheses. Both functions work from their arguments
 * alone and keep no state.
 */
#include "core/model/connection_fault.h"

#include "core/text/str_format.h"

namespace quillo {

StrView8 FaultReasonText(FaultReason reason) {
    switch (reason) {
        case FaultReason::kRefused:
            return "connection refused";
        case FaultReason::kUnknownHost:
            return "unknown host";
        case FaultReason::kUnreachable:
            return "network unreachable";
        case FaultReason::kOther:
            return "network error";
        case FaultReason::kUntrustedIssuer:
            return "untrusted issuer";
        case FaultReason::kSelfSigned:
            return "self-signed";
        case FaultReason::kExpired:
            return "expired";
        case FaultReason::kNotYetValid:
            return "not yet valid";
        case FaultReason::kOtherHost:
            return "issued for another host";
        case FaultReason::kWeakKey:
            return "weak key or signature";
        case FaultReason::kBadCertificate:
            return "invalid certificate";
        case FaultReason::kNone:
            break;
    }
    // Reached by kNone and by a number that matches no enumerator, since the switch has no
    // default.
    return {};
}

// The kind decides which other fields are read: limit matters only to the two send losses, reason
// only to a failed connect or a rejected certificate.
void DescribeFault(const ConnectionFault& fault, EditStr8& out) {
    const StrView8 host = fault.host;
    switch (fault.kind) {
        case FaultKind::kCouldNotConnect:
            Format(out, "could not connect to %S:%d (%S)", host, fault.port,
                   FaultReasonText(fault.reason));
            return;
        case FaultKind::kConnectTimedOut:
            Format(out, "connecting to %S:%d timed out", host, fault.port);
            return;
        case FaultKind::kTlsTimedOut:
            Format(out, "the TLS handshake with %S:%d timed out", host, fault.port);
            return;
        case FaultKind::kTlsDropped:
            Format(out, "%S:%d closed the connection during the TLS handshake", host, fault.port);
            return;
        case FaultKind::kCertificate:
            // The sentence names the host without its port; fingerprint and validity dates stay in
            // the fault for other readers.
            Format(out, "the certificate of %S was rejected (%S)", host,
                   FaultReasonText(fault.reason));
            return;
        case FaultKind::kSignInTimedOut:
            Format(out, "signing in at %S:%d timed out", host, fault.port);
            return;
        case FaultKind::kSendQueueFull:
            Format(out, "send queue to %S:%d full at %d bytes", host, fault.port, fault.limit);
            return;
        // Here limit is in milliseconds, not bytes: 30000 gives "30 s", while 1500 leaves a
        // remainder of 500 and gives "1500 ms".
        case FaultKind::kSendStalled:
            // Whole seconds as such, a shorter stall time to the millisecond.
            if (fault.limit % 1000 == 0)
                Format(out, "sending to %S:%d stalled for %d s", host, fault.port,
                       fault.limit / 1000);
            else
                Format(out, "sending to %S:%d stalled for %d ms", host, fault.port, fault.limit);
            return;
        case FaultKind::kNone:
            break;
    }
    // With no fault to describe, the caller's buffer is emptied so that no earlier text remains in
    // it.
    out.Zero();
}

}  // namespace quillo
