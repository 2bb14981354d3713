// Owning handles for the OpenSSL objects the program and its tests create.
#pragma once

#include <memory>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace quillo::net {

namespace detail {
template <class T, void (*Free)(T*)>
struct OpenSslFree {
    void operator()(T* p) const { Free(p); }
};
}  // namespace detail

using SslCtxPtr = std::unique_ptr<SSL_CTX, detail::OpenSslFree<SSL_CTX, SSL_CTX_free>>;
using SslPtr = std::unique_ptr<SSL, detail::OpenSslFree<SSL, SSL_free>>;
using X509Ptr = std::unique_ptr<X509, detail::OpenSslFree<X509, X509_free>>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, detail::OpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using X509ExtensionPtr =
    std::unique_ptr<X509_EXTENSION, detail::OpenSslFree<X509_EXTENSION, X509_EXTENSION_free>>;

}  // namespace quillo::net
