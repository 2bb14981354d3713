// The password key in the desktop's Secret Service (GNOME Keyring, KWallet...) through libsecret.
// Every call is bounded by a short timeout, and no call is made at all when no session bus can be
// found, so a machine without a desktop session never waits.
#pragma once

#include <memory>

#include "storage/secrets/secret_key.h"

namespace quillo {

class SecretServiceKeyStore final : public KeyStore {
  public:
    static constexpr int kDefaultTimeoutMs = 3000;

    explicit SecretServiceKeyStore(int timeout_ms = kDefaultTimeoutMs);
    ~SecretServiceKeyStore() override;

    KeyLookup Lookup(SecretKey& key) override;
    bool Store(const SecretKey& key) override;

  private:
    struct Loop;
    int timeout_ms_;
    std::unique_ptr<Loop> loop_;
};

// Whether a session bus can be reached without starting one: DBUS_SESSION_BUS_ADDRESS names one
// (other than by autolaunch), or $XDG_RUNTIME_DIR/bus is a socket.
bool SessionBusAddressKnown();

}  // namespace quillo
