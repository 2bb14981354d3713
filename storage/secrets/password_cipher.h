// The stored form of a password: "enc1:" and the base64 of nonce (12 bytes), AES-256-GCM
// ciphertext and tag (16 bytes). The name of the settings key is authenticated with it, so a
// stored password copied to another key does not decrypt.
#pragma once

#include <cstdint>
#include <string>

#include "core/text/str.h"
#include "storage/secrets/secret_key.h"

namespace quillo {

inline constexpr StrView8 kEncryptedPasswordMarker = "enc1:";
inline constexpr int32_t kPasswordNonceSize = 12;
inline constexpr int32_t kPasswordTagSize = 16;

// Length of the stored form of a password of clear_length bytes.
constexpr int32_t EncryptedPasswordLength(int32_t clear_length) {
    return kEncryptedPasswordMarker.Length() +
           (kPasswordNonceSize + clear_length + kPasswordTagSize + 2) / 3 * 4;
}

bool IsEncryptedPassword(StrView8 stored);

// False when the random source or the cipher fails; out is then empty.
bool EncryptPassword(const SecretKey& key, StrView8 key_name, StrView8 clear, std::string& out);

// False unless stored is a well-formed stored password that authenticates under key and
// key_name; clear is then empty.
bool DecryptPassword(const SecretKey& key, StrView8 key_name, StrView8 stored, std::string& clear);

}  // namespace quillo
