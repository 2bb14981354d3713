// The user's password key. Each key store is asked once; the key new passwords are encrypted with
// is the one of the first store that holds one, or a new random one kept in the first store that
// accepts it. A store that could not be reached is not asked again by this object, so a missing
// Secret Service costs one timeout at most.
//
// Later stores may hold other keys (a key file made while the keyring could not be reached):
// those still decrypt what was encrypted under them, until RemoveOtherKeys once nothing depends
// on them any more.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/secrets/secret_key.h"

namespace quillo {

class PasswordKey {
  public:
    // stores in order of preference.
    explicit PasswordKey(std::vector<std::unique_ptr<KeyStore>> stores);
    ~PasswordKey();
    PasswordKey(const PasswordKey&) = delete;
    PasswordKey& operator=(const PasswordKey&) = delete;

    // The key of the first store that holds one, or null when none does.
    const SecretKey* Find();

    // The existing key, or a new random one once a store has kept it; null when neither works.
    const SecretKey* FindOrCreate();

    // Every distinct key the stores hold, the one of Find first.
    std::vector<const SecretKey*> AllKeys();

    // Removes from the later stores the keys other than the one of Find.
    void RemoveOtherKeys();

  private:
    void LookUpOnce();
    const SecretKey* Current() const;

    std::vector<std::unique_ptr<KeyStore>> stores_;
    std::vector<bool> unreachable_;
    std::vector<std::optional<SecretKey>> held_;
    bool looked_up_ = false;
};

// The stores for a settings folder: the Secret Service (unless use_secret_service is false),
// then the key file "quillo.key" in the folder.
std::unique_ptr<PasswordKey> MakeUserPasswordKey(const std::string& folder,
                                                 bool use_secret_service);

}  // namespace quillo
