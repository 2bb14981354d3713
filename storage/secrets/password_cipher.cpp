/*
 * Seals and opens passwords with AES-256-GCM through OpenSSL's EVP calls. Both directions keep the
 * same order: set key and nonce, feed the key name as associated data, process the body, then
 * finish with the tag. Sealing builds nonce, ciphertext and tag in one buffer before encoding it;
 * opening cuts the decoded buffer at the same offsets.
 */
#include "storage/secrets/password_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

#include "core/crypto/as_bytes.h"
#include "storage/secrets/base64.h"

namespace quillo {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Clears what it holds when it goes: the clear password passes through it.
struct WipedBytes {
    std::vector<uint8_t> bytes;
    ~WipedBytes() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

// A null output buffer tells EVP that the input is associated data, authenticated but not
// encrypted. This must come after key and nonce are set and before the first body bytes.
bool AddAssociatedData(EVP_CIPHER_CTX* ctx, StrView8 key_name, bool encrypt) {
    int n = 0;
    const auto aad = AsBytes(key_name.Sv());
    const int length = static_cast<int>(aad.size());
    return encrypt ? EVP_EncryptUpdate(ctx, nullptr, &n, aad.data(), length) == 1
                   : EVP_DecryptUpdate(ctx, nullptr, &n, aad.data(), length) == 1;
}

}  // namespace

bool IsEncryptedPassword(StrView8 stored) { return stored.StartsWith(kEncryptedPasswordMarker); }

bool EncryptPassword(const SecretKey& key, StrView8 key_name, StrView8 clear, std::string& out) {
    out.clear();
    const auto plain = AsBytes(clear.Sv());
    // GCM adds no padding, so the ciphertext is as long as the password: 8 bytes give 12 + 8 + 16
    // = 36 sealed bytes, which make 48 base64 characters, or 53 with the marker.
    std::vector<uint8_t> sealed(kPasswordNonceSize + plain.size() + kPasswordTagSize);
    uint8_t* nonce = sealed.data();
    uint8_t* body = nonce + kPasswordNonceSize;
    uint8_t* tag = body + plain.size();
    // Each call needs a fresh nonce: repeating one under the same key breaks both the secrecy and
    // the authentication of GCM.
    if (RAND_bytes(nonce, kPasswordNonceSize) != 1) return false;

    CipherContext ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        !AddAssociatedData(ctx.get(), key_name, true) ||
        EVP_EncryptUpdate(ctx.get(), body, &n, plain.data(), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), body + n, &n) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kPasswordTagSize, tag) != 1)
        return false;

    out.assign(kEncryptedPasswordMarker.Sv());
    out.append(Base64Encode(sealed));
    return true;
}

bool DecryptPassword(const SecretKey& key, StrView8 key_name, StrView8 stored, std::string& clear) {
    clear.clear();
    if (!IsEncryptedPassword(stored)) return false;
    std::vector<uint8_t> sealed;
    if (!Base64Decode(stored.From(kEncryptedPasswordMarker.Length()), sealed)) return false;
    // Below 28 bytes the unsigned body_size would wrap around; exactly 28 is an empty password.
    if (sealed.size() < static_cast<size_t>(kPasswordNonceSize) + kPasswordTagSize) return false;

    const uint8_t* nonce = sealed.data();
    const uint8_t* body = nonce + kPasswordNonceSize;
    const size_t body_size = sealed.size() - kPasswordNonceSize - kPasswordTagSize;
    uint8_t* tag = sealed.data() + kPasswordNonceSize + body_size;

    WipedBytes plain;
    plain.bytes.resize(body_size + 1);  // never empty, so data() is a valid target
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        !AddAssociatedData(ctx.get(), key_name, false) ||
        EVP_DecryptUpdate(ctx.get(), plain.bytes.data(), &n, body, static_cast<int>(body_size)) !=
            1)
        return false;
    total = n;
    // The tag must be set before the final call, which checks it. Until that succeeds the
    // decrypted bytes are unproven, so clear is assigned only afterwards.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kPasswordTagSize, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), plain.bytes.data() + total, &n) != 1)
        return false;
    total += n;
    clear.assign(reinterpret_cast<const char*>(plain.bytes.data()), static_cast<size_t>(total));
    return true;
}

}  // namespace quillo
