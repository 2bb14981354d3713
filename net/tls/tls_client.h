// TLS client sessions that check the server: the chain must lead to a root of the system's trust
// store (SSL_CERT_FILE and SSL_CERT_DIR are honoured) and the certificate must name the host that
// was asked for, as a DNS name or, for a dotted address, as an IP address. There is no way to
// switch the checks off.
#pragma once

#include "net/tls/openssl_ptr.h"

namespace quillo::net {

// The process-wide client context, made on first use (the trust store is read then). Null when
// it cannot be made.
SSL_CTX* ClientTlsContext();

// A client session for host, set to verify the server as above and to send the host name (SNI)
// when host is a name. Null when the session cannot be made or host is empty.
SslPtr NewClientTlsSession(const char* host);

}  // namespace quillo::net
