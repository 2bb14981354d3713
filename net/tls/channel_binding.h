// Channel-binding data of an established TLS client session, for SASL mechanisms that tie the
// login to the TLS session (SCRAM's -PLUS variants):
//   - "tls-exporter" (RFC 9266): 32 bytes of keying material exported with the label
//     "EXPORTER-Channel-Binding" and no context; only on TLS 1.3, where it is defined without
//     conditions;
//   - "tls-server-end-point" (RFC 5929): the hash of the server's certificate, with the hash of
//     its signature algorithm, SHA-256 in place of MD5 and SHA-1.
#pragma once

#include <openssl/ssl.h>

#include "core/text/str.h"

namespace quillo::net {

inline constexpr StrView8 kBindingTlsExporter = "tls-exporter";
inline constexpr StrView8 kBindingTlsServerEndPoint = "tls-server-end-point";
inline constexpr int32_t kMaxBindingBytes = 64;

// Replaces out with the data of that type; false (out empty) when the session cannot give it.
bool TlsChannelBinding(SSL* ssl, StrView8 type, EditStr8& out);

}  // namespace quillo::net
