// TLS client sessions that check the server: the chain must lead to a root of the system's trust
// store (SSL_CERT_FILE and SSL_CERT_DIR are honoured) and the certificate must name the host that
// was asked for, as a DNS name or, for a dotted address, as an IP address. Keys and signatures
// must meet OpenSSL's security level 2 at least. There is no way to switch the checks off; a
// certificate the user has trusted (certificate_check.h) stands in only for an unknown issuer.
#pragma once

#include "net/tls/openssl_ptr.h"

namespace quillo::net {

constexpr int kMinimumSecurityLevel = 2;

// The process-wide client context, made on first use (the trust store is read then). Null when
// it cannot be made.
SSL_CTX* ClientTlsContext();

// A client session for host, set to verify the server as above and to send the host name (SNI)
// when host is a name. Null when the session cannot be made or host is empty.
SslPtr NewClientTlsSession(const char* host);

}  // namespace quillo::net
