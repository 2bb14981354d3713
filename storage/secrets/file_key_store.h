// The password key in a file of its own (mode 0600) beside the settings: the 32 key bytes and
// nothing else.
#pragma once

#include <string>

#include "storage/secrets/secret_key.h"

namespace quillo {

class FileKeyStore final : public KeyStore {
  public:
    static constexpr char kFileName[] = "quillo.key";

    explicit FileKeyStore(std::string path);

    // A file of any other size than 32 bytes holds no valid key (kAbsent).
    KeyLookup Lookup(SecretKey& key) override;
    bool Store(const SecretKey& key) override;
    bool Remove() override;

  private:
    std::string path_;
};

}  // namespace quillo
