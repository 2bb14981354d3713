/*
 * Picks the binding data of a finished handshake by the requested type name and copies it into the
 * caller's buffer. Both sources build their bytes on the stack and pass them through one
 * length-checked copy, so a result that does not fit is refused, not cut short. The output is
 * emptied first, so a failure leaves no earlier data in it.
 */
#include "net/tls/channel_binding.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "net/tls/openssl_ptr.h"

namespace quillo::net {
namespace {

bool Assign(const unsigned char* bytes, size_t length, EditStr8& out) {
    if (length == 0 || length > static_cast<size_t>(out.Capacity())) return false;
    out.Assign(StrView8(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(length)));
    return true;
}

bool Exporter(SSL* ssl, EditStr8& out) {
    if (SSL_version(ssl) != TLS1_3_VERSION) return false;
    static constexpr char kLabel[] = "EXPORTER-Channel-Binding";
    unsigned char material[32];
    return SSL_export_keying_material(ssl, material, sizeof material, kLabel, sizeof kLabel - 1,
                                      nullptr, 0, 0) == 1 &&
           Assign(material, sizeof material, out);
}

bool ServerEndPoint(SSL* ssl, EditStr8& out) {
    // The certificate is only borrowed from the session, with no reference added, so it must not
    // be freed here.
    X509* certificate = SSL_get0_peer_certificate(ssl);
    if (certificate == nullptr) return false;
    int md_nid = NID_undef;
    if (X509_get_signature_info(certificate, &md_nid, nullptr, nullptr, nullptr) != 1) return false;
    // A certificate signed with SHA-384 gives a 48-byte SHA-384 hash; one signed with SHA-1 gives
    // 32 bytes of SHA-256.
    const EVP_MD* md =
        md_nid == NID_md5 || md_nid == NID_sha1 ? EVP_sha256() : EVP_get_digestbynid(md_nid);
    if (md == nullptr) return false;  // EdDSA and others without a separate hash
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    return X509_digest(certificate, md, digest, &length) == 1 && Assign(digest, length, out);
}

}  // namespace

bool TlsChannelBinding(SSL* ssl, StrView8 type, EditStr8& out) {
    out.Zero();
    if (ssl == nullptr || SSL_is_init_finished(ssl) != 1) return false;
    if (type == kBindingTlsExporter) return Exporter(ssl, out);
    if (type == kBindingTlsServerEndPoint) return ServerEndPoint(ssl, out);
    return false;
}

}  // namespace quillo::net
