#include "storage/secrets/password_key.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "storage/secrets/file_key_store.h"
#include "storage/secrets/secret_service_key_store.h"

namespace quillo {

PasswordKey::PasswordKey(std::vector<std::unique_ptr<KeyStore>> stores)
    : stores_(std::move(stores)), unreachable_(stores_.size(), false) {}

PasswordKey::~PasswordKey() {
    if (key_) OPENSSL_cleanse(key_->data(), key_->size());
}

const SecretKey* PasswordKey::Find() {
    if (key_) return &*key_;
    for (size_t i = 0; i < stores_.size(); ++i) {
        if (unreachable_[i]) continue;
        SecretKey key;
        const KeyLookup found = stores_[i]->Lookup(key);
        if (found == KeyLookup::kFound) {
            key_ = key;
            OPENSSL_cleanse(key.data(), key.size());
            return &*key_;
        }
        if (found == KeyLookup::kUnavailable) unreachable_[i] = true;
    }
    return nullptr;
}

const SecretKey* PasswordKey::FindOrCreate() {
    if (const SecretKey* existing = Find()) return existing;
    SecretKey key;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return nullptr;
    for (size_t i = 0; i < stores_.size() && !key_; ++i)
        if (!unreachable_[i] && stores_[i]->Store(key)) key_ = key;
    OPENSSL_cleanse(key.data(), key.size());
    return key_ ? &*key_ : nullptr;
}

std::unique_ptr<PasswordKey> MakeUserPasswordKey(const std::string& folder,
                                                 bool use_secret_service) {
    std::vector<std::unique_ptr<KeyStore>> stores;
    if (use_secret_service) stores.push_back(std::make_unique<SecretServiceKeyStore>());
    stores.push_back(std::make_unique<FileKeyStore>(folder + "/" + FileKeyStore::kFileName));
    return std::make_unique<PasswordKey>(std::move(stores));
}

}  // namespace quillo
