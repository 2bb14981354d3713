#include "net/tls/tls_client.h"

#include <mutex>

#include "net/posix/socket_ops.h"
#include "net/tls/certificate_check.h"

namespace quillo::net {

SSL_CTX* ClientTlsContext() {
    static std::once_flag once;
    static SslCtxPtr context;
    std::call_once(once, [] {
        SslCtxPtr made(SSL_CTX_new(TLS_client_method()));
        if (!made) return;
        if (SSL_CTX_set_min_proto_version(made.get(), TLS1_2_VERSION) != 1) return;
        if (SSL_CTX_set_default_verify_paths(made.get()) != 1) return;
        // Our own floor whatever the system's default: level 2 refuses RSA and DH keys under
        // 2048 bits and SHA-1 signatures in the chain and the handshake.
        SSL_CTX_set_security_level(made.get(), kMinimumSecurityLevel);
        SSL_CTX_set_verify(made.get(), SSL_VERIFY_PEER, VerifyServerCertificate);
        // Servers commonly end the stream without a close notification; their answer is complete
        // all the same (the HTTP exchange is judged when the server closes).
        SSL_CTX_set_options(made.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
        SSL_CTX_set_mode(made.get(), SSL_MODE_ENABLE_PARTIAL_WRITE);
        context = std::move(made);
    });
    return context.get();
}

SslPtr NewClientTlsSession(const char* host) {
    SSL_CTX* context = ClientTlsContext();
    if (context == nullptr || host == nullptr || *host == 0) return nullptr;
    SslPtr session(SSL_new(context));
    if (!session) return nullptr;
    SSL* ssl = session.get();
    os::Ipv4Address address;
    if (os::ParseDottedAddress(host, address)) {
        unsigned char bytes[4];
        address.Bytes(bytes);
        if (X509_VERIFY_PARAM_set1_ip(SSL_get0_param(ssl), bytes, sizeof bytes) != 1)
            return nullptr;
    } else {
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(ssl, host) != 1 || SSL_set_tlsext_host_name(ssl, host) != 1)
            return nullptr;
    }
    SSL_set_verify(ssl, SSL_VERIFY_PEER, VerifyServerCertificate);
    SSL_set_connect_state(ssl);
    return session;
}

}  // namespace quillo::net
