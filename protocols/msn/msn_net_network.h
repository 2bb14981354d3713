// The MSN session's network over real sockets: command connections of the networking layer
// (bytes one at a time) and Passport sign-ins over HTTPS.
#pragma once

#include <memory>

#include "core/text/str.h"
#include "platform/main_loop.h"
#include "protocols/msn/msn_network.h"

namespace quillo::msn {

class NetMsnNetwork final : public MsnNetwork {
  public:
    // passport_host: a configured Passport login server ("host" or "host:port"); empty for the
    // one the account's domain selects. passport_deadline_ms: how long one Passport request may
    // take (0: the default).
    explicit NetMsnNetwork(platform::MainLoop& loop = platform::DefaultLoop(),
                           StrView8 passport_host = "", int64_t passport_deadline_ms = 0);

    std::unique_ptr<MsnLink> NewLink(ConnectionListener& listener) override;
    std::unique_ptr<PassportSignIn> NewPassport(PassportListener& listener, StrView8 login,
                                                StrView8 password) override;

  private:
    platform::MainLoop& loop_;
    StrBuf8<255> passport_host_;
    int64_t passport_deadline_ms_;
};

}  // namespace quillo::msn
