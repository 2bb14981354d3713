// A certificate authority made at test time, and the server identities it issues.
//
// The first call of TestCertificateAuthority::Shared() creates the authority, writes its
// certificate to a file in a fresh temporary folder and points SSL_CERT_FILE at it, so that every
// TLS client of the process created afterwards trusts it. Call it before the first TLS use.
#pragma once

#include <string>

#include "net/tls/openssl_ptr.h"

namespace quillo::peers {

// A server certificate with its private key, ready for use by a TLS server.
class TlsIdentity {
  public:
    TlsIdentity(net::X509Ptr certificate, net::EvpPkeyPtr key);
    TlsIdentity(const TlsIdentity&) = delete;
    TlsIdentity& operator=(const TlsIdentity&) = delete;

    // Null when the certificate and key could not be loaded into a server context.
    SSL_CTX* ServerContext() const { return server_context_.get(); }
    X509* Certificate() const { return certificate_.get(); }

  private:
    net::X509Ptr certificate_;
    net::EvpPkeyPtr key_;
    net::SslCtxPtr server_context_;
};

class TestCertificateAuthority {
  public:
    static TestCertificateAuthority& Shared();

    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // False when making the certificates or writing the file failed.
    bool Ready() const { return ready_; }
    const std::string& CaFile() const { return ca_file_; }

    // Issued by the authority for localhost and 127.0.0.1, valid now.
    const TlsIdentity& Trusted() const { return *trusted_; }
    // Signed by its own key, for localhost and 127.0.0.1.
    const TlsIdentity& SelfSigned() const { return *self_signed_; }
    // Issued by the authority for localhost and 127.0.0.1, expired yesterday.
    const TlsIdentity& Expired() const { return *expired_; }
    // Issued by the authority for other.invalid and 10.9.8.7 only.
    const TlsIdentity& OtherHost() const { return *other_host_; }
    // Another self-signed one for localhost and 127.0.0.1, with a key of its own.
    const TlsIdentity& OtherSelfSigned() const { return *other_self_signed_; }
    // Issued for localhost and 127.0.0.1 by an authority that no trust store holds.
    const TlsIdentity& UnknownIssuer() const { return *unknown_issuer_; }
    // Issued by the authority for localhost and 127.0.0.1 with a 1024-bit RSA key.
    const TlsIdentity& WeakKey() const { return *weak_key_; }
    // Issued by the authority for localhost and 127.0.0.1, signed with SHA-1.
    const TlsIdentity& Sha1Signed() const { return *sha1_signed_; }

  private:
    TestCertificateAuthority();

    bool ready_ = false;
    std::string folder_;
    std::string ca_file_;
    net::EvpPkeyPtr ca_key_;
    net::X509Ptr ca_certificate_;
    std::unique_ptr<TlsIdentity> trusted_;
    std::unique_ptr<TlsIdentity> self_signed_;
    std::unique_ptr<TlsIdentity> expired_;
    std::unique_ptr<TlsIdentity> other_host_;
    std::unique_ptr<TlsIdentity> other_self_signed_;
    std::unique_ptr<TlsIdentity> unknown_issuer_;
    std::unique_ptr<TlsIdentity> weak_key_;
    std::unique_ptr<TlsIdentity> sha1_signed_;
};

}  // namespace quillo::peers
