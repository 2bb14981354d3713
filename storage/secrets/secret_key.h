// The user's key for the passwords in the settings file, and the places that can keep it.
#pragma once

#include <array>
#include <cstdint>

namespace quillo {

inline constexpr size_t kSecretKeySize = 32;  // AES-256
using SecretKey = std::array<uint8_t, kSecretKeySize>;

enum class KeyLookup {
    kFound,
    kAbsent,       // the place answers and holds no (valid) key
    kUnavailable,  // the place cannot be reached now
};

class KeyStore {
  public:
    virtual ~KeyStore() = default;
    virtual KeyLookup Lookup(SecretKey& key) = 0;
    // Keeps key in place of any earlier one; false when it could not be kept.
    virtual bool Store(const SecretKey& key) = 0;
    // Forgets the key it holds; false when it could not (a store that cannot forget keeps it).
    virtual bool Remove() { return false; }
};

}  // namespace quillo
