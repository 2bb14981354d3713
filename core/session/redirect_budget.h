// How many times a server may send one sign-in elsewhere. Every service follows redirects (MSN
// notification servers and Passport, the OSCAR login reply); a chain longer than this is taken
// for a broken or hostile server and the sign-in ends with an event instead of running on.
#pragma once

#include <cstdint>

namespace quillo {

class RedirectBudget {
  public:
    static constexpr int32_t kMaxRedirects = 10;

    // One more redirect: true while the chain is still within the bound.
    bool Take() { return ++taken_ <= kMaxRedirects; }
    // A new sign-in starts a new chain.
    void Reset() { taken_ = 0; }
    int32_t Taken() const { return taken_; }

  private:
    int32_t taken_ = 0;
};

}  // namespace quillo
