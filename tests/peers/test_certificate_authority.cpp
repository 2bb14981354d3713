/*
 * Builds X.509 certificates in memory with OpenSSL and wraps each with its key in a context a TLS
 * server can use. The shared authority's constructor does all the work in one pass: it makes its
 * own root and a second, unrelated root, then issues the good and deliberately faulty server
 * identities, and last writes its root to a temporary PEM file and points SSL_CERT_FILE there. A
 * failure at any step ends the pass early and leaves the ready flag false, so callers must check
 * that flag before they use an identity.
 */
#include "tests/peers/test_certificate_authority.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include <openssl/pem.h>

namespace quillo::peers {
namespace {

constexpr long kDaySeconds = 24L * 60 * 60;

// Offsets may be negative: kCurrent runs from 86400 seconds ago to 2592000 seconds ahead, while
// kExpired runs from 172800 to 86400 seconds ago.
struct Validity {
    long not_before_offset;  // seconds from now
    long not_after_offset;
};

constexpr Validity kCurrent{-kDaySeconds, 30 * kDaySeconds};
constexpr Validity kExpired{-2 * kDaySeconds, -kDaySeconds};

net::EvpPkeyPtr NewKey() { return net::EvpPkeyPtr(EVP_EC_gen("P-256")); }
// Below the client's minimum key strength.
net::EvpPkeyPtr NewWeakKey() { return net::EvpPkeyPtr(EVP_RSA_gen(1024)); }

// The context gives OpenSSL the two certificates from which values such as "hash" and "keyid" are
// computed. Index -1 appends, so extensions keep the order of the calls.
bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    net::X509ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// issuer == nullptr makes the certificate sign itself. alt_names null marks an authority.
net::X509Ptr NewCertificate(const char* common_name, const char* alt_names, EVP_PKEY* key,
                            X509* issuer, EVP_PKEY* issuer_key, Validity validity,
                            const EVP_MD* digest = EVP_sha256()) {
    // Counts across all calls, so certificates from the same issuer differ in serial: the
    // authority gets 1, the stranger 2, the first server identity 3.
    static long serial = 1;
    net::X509Ptr certificate(X509_new());
    if (!certificate) return nullptr;
    X509* x = certificate.get();
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), validity.not_before_offset);
    X509_gmtime_adj(X509_getm_notAfter(x), validity.not_after_offset);
    X509_NAME* subject = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Quillo tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    // For a self-signed certificate the signer is x itself, so its subject must be filled in
    // before the issuer name is copied from it.
    X509* signer = issuer != nullptr ? issuer : x;
    EVP_PKEY* signer_key = issuer != nullptr ? issuer_key : key;
    X509_set_issuer_name(x, X509_get_subject_name(signer));
    X509_set_pubkey(x, key);
    // Hashes the public key, so it has to follow X509_set_pubkey.
    bool ok = AddExtension(x, signer, NID_subject_key_identifier, "hash");
    if (alt_names == nullptr) {
        ok = ok && AddExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE") &&
             AddExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && AddExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE") &&
             AddExtension(x, signer, NID_key_usage, "critical,digitalSignature") &&
             AddExtension(x, signer, NID_ext_key_usage, "serverAuth") &&
             AddExtension(x, signer, NID_subject_alt_name, alt_names);
    }
    // "keyid" copies the issuer's subject key identifier, which is there because every certificate
    // made here gets one.
    if (issuer != nullptr)
        ok = ok && AddExtension(x, signer, NID_authority_key_identifier, "keyid");
    // Signing comes last because the signature covers all the fields and extensions set above.
    if (!ok || X509_sign(x, signer_key, digest) == 0) return nullptr;
    return certificate;
}

}  // namespace

TlsIdentity::TlsIdentity(net::X509Ptr certificate, net::EvpPkeyPtr key)
    : certificate_(std::move(certificate)), key_(std::move(key)) {
    // A failed issue arrives here as a null certificate or key; the object is still built, but
    // with a null server context.
    if (!certificate_ || !key_) return;
    net::SslCtxPtr context(SSL_CTX_new(TLS_server_method()));
    if (!context) return;
    // The test servers present weak certificates too: judging them is the client's job.
    SSL_CTX_set_security_level(context.get(), 0);
    // OpenSSL checks a certificate against the security level as it is loaded, so the level has to
    // be lowered first.
    if (SSL_CTX_use_certificate(context.get(), certificate_.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context.get(), key_.get()) != 1)
        return;
    server_context_ = std::move(context);
}

// The local static is built once, on the first call, and destroyed at process exit, which removes
// the temporary file.
TestCertificateAuthority& TestCertificateAuthority::Shared() {
    static TestCertificateAuthority authority;
    return authority;
}

TestCertificateAuthority::TestCertificateAuthority() {
    ca_key_ = NewKey();
    if (!ca_key_) return;
    ca_certificate_ =
        NewCertificate("Quillo test authority", nullptr, ca_key_.get(), nullptr, nullptr, kCurrent);
    if (!ca_certificate_) return;

    // An authority that no trust store knows.
    const net::EvpPkeyPtr stranger_key = NewKey();
    if (!stranger_key) return;
    const net::X509Ptr stranger = NewCertificate("Quillo stranger authority", nullptr,
                                                 stranger_key.get(), nullptr, nullptr, kCurrent);
    if (!stranger) return;

    enum class Signer { kAuthority, kSelf, kStranger };
    // Never returns null: when the key or certificate could not be made, the identity simply has
    // no server context, which the loop below detects.
    const auto issue = [&](const char* name, const char* alt_names, Signer signer,
                           Validity validity, net::EvpPkeyPtr key,
                           const EVP_MD* digest = EVP_sha256()) {
        net::X509Ptr certificate;
        if (key) {
            switch (signer) {
                case Signer::kSelf:
                    certificate = NewCertificate(name, alt_names, key.get(), nullptr, nullptr,
                                                 validity, digest);
                    break;
                case Signer::kAuthority:
                    certificate = NewCertificate(name, alt_names, key.get(), ca_certificate_.get(),
                                                 ca_key_.get(), validity, digest);
                    break;
                case Signer::kStranger:
                    certificate = NewCertificate(name, alt_names, key.get(), stranger.get(),
                                                 stranger_key.get(), validity, digest);
                    break;
            }
        }
        return std::make_unique<TlsIdentity>(std::move(certificate), std::move(key));
    };
    const char* local_names = "DNS:localhost,IP:127.0.0.1";
    trusted_ = issue("localhost", local_names, Signer::kAuthority, kCurrent, NewKey());
    self_signed_ = issue("localhost", local_names, Signer::kSelf, kCurrent, NewKey());
    other_self_signed_ = issue("localhost", local_names, Signer::kSelf, kCurrent, NewKey());
    expired_ = issue("localhost", local_names, Signer::kAuthority, kExpired, NewKey());
    other_host_ = issue("other.invalid", "DNS:other.invalid,IP:10.9.8.7", Signer::kAuthority,
                        kCurrent, NewKey());
    unknown_issuer_ = issue("localhost", local_names, Signer::kStranger, kCurrent, NewKey());
    weak_key_ = issue("localhost", local_names, Signer::kAuthority, kCurrent, NewWeakKey());
    sha1_signed_ =
        issue("localhost", local_names, Signer::kAuthority, kCurrent, NewKey(), EVP_sha1());
    for (const TlsIdentity* identity :
         {trusted_.get(), self_signed_.get(), other_self_signed_.get(), expired_.get(),
          other_host_.get(), unknown_issuer_.get(), weak_key_.get(), sha1_signed_.get()}) {
        if (identity->ServerContext() == nullptr) return;
    }

    const char* tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/quillo-ca-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    ca_file_ = folder_ + "/ca.pem";
    FILE* file = fopen(ca_file_.c_str(), "w");
    if (file == nullptr) return;
    const bool written = PEM_write_X509(file, ca_certificate_.get()) == 1;
    // The file is closed even after a failed write, and fclose is checked because buffered data
    // may only reach the disk there.
    if (fclose(file) != 0 || !written) return;
    // Replaces any existing value, and only once the file is complete.
    setenv("SSL_CERT_FILE", ca_file_.c_str(), 1);
    ready_ = true;
}

TestCertificateAuthority::~TestCertificateAuthority() {
    // The file goes first, since rmdir removes only empty folders. Empty paths mean the
    // constructor stopped before creating them.
    if (!ca_file_.empty()) unlink(ca_file_.c_str());
    if (!folder_.empty()) rmdir(folder_.c_str());
}

}  // namespace quillo::peers
