/*
 * Decides whether a server certificate that OpenSSL's check refused may still be accepted, and
 * describes a refusal for the user. VerifyServerCertificate runs during the handshake: it keeps
 * the refused certificate in the SSL object and lets an issuer error pass if the pair of host and
 * fingerprint is in the trusted set. After a failed handshake, DescribeHandshakeFailure turns the
 * verify result and the kept certificate into a ConnectionFault. The trusted set lives in memory
 * for the whole process, guarded by one lock.
 */
#include "net/tls/certificate_check.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "core/text/str_format.h"

namespace quillo::net {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// "YYYY-MM-DD HH:MM:SS UTC", empty when the time cannot be read.
void TimeText(const ASN1_TIME* time, EditStr8& out) {
    out.Zero();
    tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return;
    // Room for six numbers of up to 11 characters, 9 more for separators and suffix, and the final
    // zero: 76 at the longest.
    char text[80];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", parts.tm_year + 1900,
             parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    out.Assign(StrView8::FromCString(text));
}

std::mutex& TrustLock() {
    static std::mutex lock;
    return lock;
}

std::set<std::pair<std::string, std::string>>& TrustedSet() {
    static std::set<std::pair<std::string, std::string>> trusted;
    return trusted;
}

// The host the session was made for: its SNI name, or the IP address it checks.
std::string SessionHost(SSL* ssl) {
    // The result is half of the trust key, so TrustCertificate must be given the host in this same
    // spelling.
    if (const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name)) return name;
    std::string host;
    if (char* ip = X509_VERIFY_PARAM_get1_ip_asc(SSL_get0_param(ssl))) {
        host = ip;
        // The get1 call hands over a copy that the caller must free.
        OPENSSL_free(ip);
    }
    return host;
}

// OpenSSL calls this for the slot when an SSL is freed; X509_free accepts the null of a slot that
// was not filled.
void FreeRejected(void*, void* certificate, CRYPTO_EX_DATA*, int, long, void*) {
    X509_free(static_cast<X509*>(certificate));
}

// The session's slot for the server certificate its check refused: after a failed handshake the
// session no longer holds the peer's certificate.
int RejectedSlot() {
    static const int slot = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, FreeRejected);
    return slot;
}

void KeepRejected(SSL* ssl, X509* certificate) {
    const int slot = RejectedSlot();
    if (slot < 0 || certificate == nullptr || X509_up_ref(certificate) != 1) return;
    // The new reference is taken before the old one is released: the callback can run more than
    // once in a handshake, and both may be the same certificate.
    X509_free(static_cast<X509*>(SSL_get_ex_data(ssl, slot)));
    if (SSL_set_ex_data(ssl, slot, certificate) != 1) X509_free(certificate);
}

// Borrowed: the session keeps the reference, so callers do not free it.
X509* RejectedCertificate(SSL* ssl) {
    const int slot = RejectedSlot();
    return slot < 0 ? nullptr : static_cast<X509*>(SSL_get_ex_data(ssl, slot));
}

// These are the refusals that the user's trust can override. Mapping another error to either
// reason in VerifyErrorReason widens that set.
bool IsIssuerError(int error) {
    return VerifyErrorReason(error) == FaultReason::kUntrustedIssuer ||
           VerifyErrorReason(error) == FaultReason::kSelfSigned;
}

}  // namespace

FaultReason VerifyErrorReason(long verify_result) {
    switch (verify_result) {
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
            return FaultReason::kUntrustedIssuer;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return FaultReason::kSelfSigned;
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return FaultReason::kExpired;
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return FaultReason::kNotYetValid;
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return FaultReason::kOtherHost;
        case X509_V_ERR_EE_KEY_TOO_SMALL:
        case X509_V_ERR_CA_KEY_TOO_SMALL:
        case X509_V_ERR_CA_MD_TOO_WEAK:
            return FaultReason::kWeakKey;
        default:
            return FaultReason::kBadCertificate;
    }
}

void CertificateFingerprint(X509* certificate, EditStr8& out) {
    out.Zero();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (certificate == nullptr || X509_digest(certificate, EVP_sha256(), digest, &length) != 1)
        return;
    // 32 digest bytes give 64 hex digits and 31 colons, 95 characters.
    for (unsigned int i = 0; i < length; ++i) {
        if (i > 0) out.AppendChar(':');
        out.AppendChar(kHexDigits[digest[i] >> 4]);
        out.AppendChar(kHexDigits[digest[i] & 0x0f]);
    }
}

// Brings text to the form CertificateFingerprint writes, since the trusted set compares exactly.
// Colons are skipped wherever they stand, so input starting "ab:cd" or "abcd" gives AB:CD either
// way. On false, out may hold a partial result.
bool NormaliseFingerprint(StrView8 text, EditStr8& out) {
    out.Zero();
    int32_t digits = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char c = text.CharAt(i);
        if (c == ':') continue;
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
        if (digits == 64) return false;
        if (digits > 0 && digits % 2 == 0) out.AppendChar(':');
        out.AppendChar(c);
        ++digits;
    }
    return digits == 64;
}

ConnectionFault DescribeHandshakeFailure(SSL* ssl) {
    ConnectionFault fault;
    fault.kind = FaultKind::kTlsDropped;
    if (ssl == nullptr) return fault;
    const long result = SSL_get_verify_result(ssl);
    // No certificate error was recorded, so the fault stays a dropped connection.
    if (result == X509_V_OK) return fault;
    fault.kind = FaultKind::kCertificate;
    fault.reason = VerifyErrorReason(result);
    X509* certificate = RejectedCertificate(ssl);
    if (certificate == nullptr) certificate = SSL_get0_peer_certificate(ssl);
    CertificateFingerprint(certificate, fault.fingerprint);
    if (certificate != nullptr) {
        TimeText(X509_get0_notBefore(certificate), fault.not_before);
        TimeText(X509_get0_notAfter(certificate), fault.not_after);
    }
    return fault;
}

void TrustCertificate(StrView8 host, StrView8 fingerprint) {
    std::lock_guard lock(TrustLock());
    TrustedSet().emplace(std::string(host.Sv()), std::string(fingerprint.Sv()));
}

bool IsCertificateTrusted(StrView8 host, StrView8 fingerprint) {
    std::lock_guard lock(TrustLock());
    return TrustedSet().count({std::string(host.Sv()), std::string(fingerprint.Sv())}) != 0;
}

void ForgetTrustedCertificates() {
    std::lock_guard lock(TrustLock());
    TrustedSet().clear();
}

int VerifyServerCertificate(int preverify_ok, X509_STORE_CTX* context) {
    if (preverify_ok == 1) return 1;
    auto* ssl = static_cast<SSL*>(
        X509_STORE_CTX_get_ex_data(context, SSL_get_ex_data_X509_STORE_CTX_idx()));
    X509* leaf = X509_STORE_CTX_get0_cert(context);
    if (ssl == nullptr || leaf == nullptr) return 0;
    // Whatever follows, the user is shown the server's own certificate.
    KeepRejected(ssl, leaf);
    // An expired certificate or a wrong host is refused here even when the pair is trusted.
    if (!IsIssuerError(X509_STORE_CTX_get_error(context))) return 0;
    StrBuf8<100> fingerprint;
    CertificateFingerprint(leaf, fingerprint);
    if (fingerprint.IsEmpty() || !IsCertificateTrusted(SessionHost(ssl), fingerprint)) return 0;
    // The user's trust replaces the missing issuer; the remaining checks go on.
    X509_STORE_CTX_set_error(context, X509_V_OK);
    return 1;
}

}  // namespace quillo::net
