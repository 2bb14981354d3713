// What the program makes of a server certificate: the fault a failed check stands for, the
// certificate's fingerprint and dates for the user, and the certificates the user has trusted.
#pragma once

#include <openssl/ssl.h>

#include "core/model/connection_fault.h"
#include "core/text/str.h"

namespace quillo::net {

// The reason for an OpenSSL verification result.
FaultReason VerifyErrorReason(long verify_result);
// After a failed handshake: a certificate fault when the check of the server certificate failed,
// otherwise the server dropped the handshake. host and port are left to the caller.
ConnectionFault DescribeHandshakeFailure(SSL* ssl);
// The SHA-256 fingerprint as upper-case hex pairs joined by colons; empty when it cannot be made.
void CertificateFingerprint(X509* certificate, EditStr8& out);
// A fingerprint as the user may type it (any case, with or without colons) in the form above;
// false when it is not 32 bytes of hex.
bool NormaliseFingerprint(StrView8 text, EditStr8& out);

// Certificates the user has trusted for a host, process-wide and safe from any thread. A trusted
// certificate stands in only for an unknown issuer: expiry, the host name and the key strength
// are checked as for any other.
void TrustCertificate(StrView8 host, StrView8 fingerprint);
bool IsCertificateTrusted(StrView8 host, StrView8 fingerprint);
void ForgetTrustedCertificates();

// The verification callback of every client session.
int VerifyServerCertificate(int preverify_ok, X509_STORE_CTX* context);

}  // namespace quillo::net
