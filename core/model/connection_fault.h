// Why a connection attempt ended, as far as the program could tell: a connection never made (and
// why), a step that ran out of time, a TLS handshake the server broke off, or a certificate that
// failed its check. The networking layer fills it; the session manager decides what follows.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo {

enum class FaultKind : int32_t {
    kNone = 0,
    kCouldNotConnect = 1,  // refused, unknown host, unreachable: never connected
    kConnectTimedOut = 2,
    kTlsTimedOut = 3,
    kTlsDropped = 4,   // the server ended the stream during the TLS handshake
    kCertificate = 5,  // the server's certificate failed its check
    kSignInTimedOut = 6,
    kSendQueueFull = 7,  // a connected peer left more waiting to be written than may wait
    kSendStalled = 8,    // a connected peer took none of the waiting bytes for the stall time
};

enum class FaultReason : int32_t {
    kNone = 0,
    kRefused = 1,
    kUnknownHost = 2,
    kUnreachable = 3,
    kOther = 4,  // another system error
    kUntrustedIssuer = 10,
    kSelfSigned = 11,
    kExpired = 12,
    kNotYetValid = 13,
    kOtherHost = 14,
    kWeakKey = 15,
    kBadCertificate = 16,  // any other certificate fault
};

struct ConnectionFault {
    FaultKind kind = FaultKind::kNone;
    FaultReason reason = FaultReason::kNone;
    StrBuf8<100> host;
    int32_t port = 0;
    // Certificate faults: the server certificate's SHA-256 fingerprint ("AB:CD:..."), and its
    // validity as "YYYY-MM-DD HH:MM:SS UTC".
    StrBuf8<100> fingerprint;
    StrBuf8<32> not_before;
    StrBuf8<32> not_after;
    // A send loss: the queue's limit in bytes (kSendQueueFull) or the stall time in milliseconds
    // (kSendStalled).
    int64_t limit = 0;

    bool Any() const { return kind != FaultKind::kNone; }
    // Only a certificate whose issuer is unknown (or that signed itself) can be trusted by the
    // user; expiry, another host's name or a weak key never can.
    bool Trustable() const {
        return kind == FaultKind::kCertificate &&
               (reason == FaultReason::kUntrustedIssuer || reason == FaultReason::kSelfSigned);
    }
    // The connection was up and was lost while sending. Only the log line names it: the session
    // manager handles it as any other lost connection.
    bool SendLost() const {
        return kind == FaultKind::kSendQueueFull || kind == FaultKind::kSendStalled;
    }
    // A lost connection, retried while the account's attempts last.
    bool Retried() const {
        return kind == FaultKind::kConnectTimedOut || kind == FaultKind::kTlsTimedOut ||
               kind == FaultKind::kTlsDropped || kind == FaultKind::kSignInTimedOut;
    }
};

// English words for the reason ("connection refused", "untrusted issuer" ...); empty for kNone.
StrView8 FaultReasonText(FaultReason reason);
// One English sentence for the fault: "could not connect to HOST:PORT (connection refused)",
// "connecting to HOST:PORT timed out", "certificate of HOST rejected (expired)",
// "send queue to HOST:PORT full at N bytes", "sending to HOST:PORT stalled for N s" ...
void DescribeFault(const ConnectionFault& fault, EditStr8& out);

}  // namespace quillo
