// The user's password key, taken from the first key store that holds one, or made on first need
// and kept in the first store that accepts it. A store that could not be reached once is not
// asked again by this object, so a missing Secret Service costs one timeout at most.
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

    // The existing key, or null when no store holds one.
    const SecretKey* Find();

    // The existing key, or a new random one once a store has kept it; null when neither works.
    const SecretKey* FindOrCreate();

  private:
    std::vector<std::unique_ptr<KeyStore>> stores_;
    std::vector<bool> unreachable_;
    std::optional<SecretKey> key_;
};

// The stores for a settings folder: the Secret Service (unless use_secret_service is false),
// then the key file "quillo.key" in the folder.
std::unique_ptr<PasswordKey> MakeUserPasswordKey(const std::string& folder,
                                                 bool use_secret_service);

}  // namespace quillo
