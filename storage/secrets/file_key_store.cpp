/*
 * Keeps the key as the raw content of a single file: a lookup accepts the file only when it has
 * exactly the size of a key, and storing replaces the whole content.
 */
#include "storage/secrets/file_key_store.h"

#include <openssl/crypto.h>

#include <cstring>

#include "platform/files.h"

namespace quillo {

FileKeyStore::FileKeyStore(std::string path) : path_(std::move(path)) {}

KeyLookup FileKeyStore::Lookup(SecretKey& key) {
    // One byte more than a key, to tell a longer file from a key.
    uint8_t buffer[kSecretKeySize + 1];
    size_t size = 0;
    const platform::ReadOutcome outcome =
        platform::ReadFileInBlocks(path_, false, sizeof buffer, [&](StrView8 block) {
            // Bytes beyond the buffer are dropped: a 40-byte file stops at size 33, which is not
            // 32, and so counts as kAbsent.
            const size_t n = std::min(static_cast<size_t>(block.Length()), sizeof buffer - size);
            std::memcpy(buffer + size, block.Data(), n);
            size += n;
        });
    KeyLookup result = KeyLookup::kAbsent;
    if (outcome == platform::ReadOutcome::kFailed) {
        result = KeyLookup::kUnavailable;
    } else if (outcome == platform::ReadOutcome::kRead && size == kSecretKeySize) {
        std::memcpy(key.data(), buffer, kSecretKeySize);
        result = KeyLookup::kFound;
    }
    // Wiped whatever the outcome, as even a failed read may have left key bytes on the stack.
    OPENSSL_cleanse(buffer, sizeof buffer);
    return result;
}

bool FileKeyStore::Store(const SecretKey& key) {
    return platform::ReplaceFile(
        path_, StrView8(reinterpret_cast<const char*>(key.data()), kSecretKeySize));
}

bool FileKeyStore::Remove() { return platform::RemoveFile(path_); }

}  // namespace quillo
