/*
 * Picks one key from an ordered list of stores and keeps copies of what they hold. stores_,
 * unreachable_ and held_ run in parallel by index, and the first filled slot of held_ is the
 * current key. The pointers handed out point into held_, so they last no longer than this object.
 */
#include "storage/secrets/password_key.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "storage/secrets/file_key_store.h"
#include "storage/secrets/secret_service_key_store.h"

namespace quillo {

PasswordKey::PasswordKey(std::vector<std::unique_ptr<KeyStore>> stores)
    : stores_(std::move(stores)), unreachable_(stores_.size(), false), held_(stores_.size()) {}

PasswordKey::~PasswordKey() {
    for (std::optional<SecretKey>& key : held_)
        if (key) OPENSSL_cleanse(key->data(), key->size());
}

void PasswordKey::LookUpOnce() {
    if (looked_up_) return;
    looked_up_ = true;
    for (size_t i = 0; i < stores_.size(); ++i) {
        SecretKey key;
        const KeyLookup found = stores_[i]->Lookup(key);
        if (found == KeyLookup::kFound) held_[i] = key;
        if (found == KeyLookup::kUnavailable) unreachable_[i] = true;
        OPENSSL_cleanse(key.data(), key.size());
    }
}

const SecretKey* PasswordKey::Current() const {
    for (const std::optional<SecretKey>& key : held_)
        if (key) return &*key;
    return nullptr;
}

const SecretKey* PasswordKey::Find() {
    LookUpOnce();
    return Current();
}

const SecretKey* PasswordKey::FindOrCreate() {
    if (const SecretKey* existing = Find()) return existing;
    SecretKey key;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return nullptr;
    // Stops at the first store that keeps the key. Unreachable ones are passed over, as they may
    // hold an older key that Store would replace. When no store accepts, the result is null, so
    // nothing gets encrypted under a key that would be lost.
    for (size_t i = 0; i < stores_.size() && !Current(); ++i)
        if (!unreachable_[i] && stores_[i]->Store(key)) held_[i] = key;
    OPENSSL_cleanse(key.data(), key.size());
    return Current();
}

std::vector<const SecretKey*> PasswordKey::AllKeys() {
    std::vector<const SecretKey*> keys;
    LookUpOnce();
    for (const std::optional<SecretKey>& key : held_) {
        if (!key) continue;
        bool known = false;
        // Compared by value: stores holding A, B and A give A, B.
        for (const SecretKey* k : keys) known = known || *k == *key;
        if (!known) keys.push_back(&*key);
    }
    return keys;
}

// Does nothing until a lookup has filled held_. With A in the first store and B in the second, B
// is removed; a second copy of A stays. Pointers that AllKeys gave to a removed key become
// invalid.
void PasswordKey::RemoveOtherKeys() {
    const SecretKey* current = Current();
    if (current == nullptr) return;
    for (size_t i = 0; i < stores_.size(); ++i) {
        if (!held_[i] || &*held_[i] == current || *held_[i] == *current) continue;
        // A key that its store could not remove stays in held_ and can still decrypt.
        if (!stores_[i]->Remove()) continue;
        OPENSSL_cleanse(held_[i]->data(), held_[i]->size());
        held_[i].reset();
    }
}

std::unique_ptr<PasswordKey> MakeUserPasswordKey(const std::string& folder,
                                                 bool use_secret_service) {
    std::vector<std::unique_ptr<KeyStore>> stores;
    if (use_secret_service) stores.push_back(std::make_unique<SecretServiceKeyStore>());
    stores.push_back(std::make_unique<FileKeyStore>(folder + "/" + FileKeyStore::kFileName));
    return std::make_unique<PasswordKey>(std::move(stores));
}

}  // namespace quillo
